#pragma once

#include "core/Serializable.h"
#include "core/Variant.h"
#include "core/serializableFactory.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace pax::SerializableStuff {

// The typed string of a value (tag letter and payload, never a CR LF). True when the value has
// one; otherwise false and typed is left unchanged.
bool variantToTypedString(const Variant& value, QString& typed);

// Reads a typed string; tag letters are compared without letter case. False for an unknown tag
// or an empty text, value then left as it was. An object whose type is not registered gives
// false with value nil; one whose reader refuses its text gives true with value nil.
bool typedStringToVariant(QStringView typed, Variant& value);

// The typed line of the value (typed string and CR LF); CR LF alone when it has no typed form.
QString serializeToString(const Variant& value);

// Decodes the first CR LF-ended line of text into value and, with consume, removes that line and
// its CR LF. Returns the 1-based position of the line's LF, or 0 (nothing changed) when the text
// holds no CR LF.
qsizetype unserializeFromString(QString& text, Variant& value, bool consume);

// The same reading at the front of a view, for callers that walk a long text without cutting
// it: returns the length of the first line with its CR LF, or 0 when there is none.
qsizetype readTypedLine(QStringView text, Variant& value);

// A fresh empty object of the type registered under the tag, or null.
std::shared_ptr<Serializable> NewSerializableObject(const QString& typeTag);

// Registers the factory for the tag (case-blind), replacing an earlier one. The registry keeps
// the factory alive until it is reset or the process ends.
void RegisterSerializableFactory(const QString& typeTag,
                                 std::shared_ptr<serializableFactory> factory);

// Drops the registry and every factory in it, as before the first registration (tests only).
void resetSerializableFactories();

} // namespace pax::SerializableStuff

#pragma once

#include "core/Variant.h"

#include <QString>

namespace pax {

// An object that persists itself as text and can therefore be held in a typed string. The
// registry revives it by its type tag (see SerializableStuff).
class Serializable : public virtual PObject {
public:
    // The object's fields as text, as a rule one typed line per field.
    virtual QString serialize() const = 0;
    // Takes the fields from a text that serialize wrote; false when it could not.
    virtual bool unserialize(const QString& text) = 0;
    // The tag its factory is registered under; it holds neither "." nor CR LF.
    virtual QString type() const = 0;
};

} // namespace pax

#pragma once

#include "core/Variant.h"

#include <QByteArray>

namespace pax::plistStuff {

// Property lists may nest dictionaries and arrays this deep; a deeper one is refused.
constexpr int maxDepth = 256;

// The root value of an XML property list: strings become texts, integers 32-bit integers (a
// number when too large for one), reals numbers, booleans booleans, dictionaries
// dictionaryObject, arrays list, dates and data nil. Throws NilObjectException when the bytes
// are not a readable XML property list.
Variant readPropertyList(const QByteArray& xml);

} // namespace pax::plistStuff

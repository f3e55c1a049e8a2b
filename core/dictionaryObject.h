#pragma once

#include "core/Dictionary.h"
#include "core/Variant.h"

namespace pax {

// A Dictionary a Variant can hold, for values that nest tables (property lists). Read it back
// with Variant::objectAs<Dictionary>().
class dictionaryObject : public virtual PObject, public Dictionary {};

} // namespace pax

#pragma once

namespace pax::helpUtilities {

// The help start-up step: this system's help needs no preparation.
inline void helpUtilitiesInitialize() {}

} // namespace pax::helpUtilities

#pragma once

namespace pax::testing {

// Whether this build checks memory and undefined behaviour (PAXTELL_SANITIZE): the checks slow
// the programs several times, so a test that measures against short deadlines on purpose keeps
// only its other checks in such a build.
#ifdef PAXTELL_SANITIZED
inline constexpr bool sanitizedBuild = true;
#else
inline constexpr bool sanitizedBuild = false;
#endif

} // namespace pax::testing

#include "controls/MenuBackend.h"

namespace pax {

MenuBackend& qtMenuBackend() {
    std::abort();
}

} // namespace pax

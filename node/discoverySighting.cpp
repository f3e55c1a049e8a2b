/*
 * Tells whether the directory already has a user at a different address from the one just seen.
 */
#include "node/discoverySighting.h"

#include "node/TQdestinationList.h"

namespace pax::discoverySighting {

bool isHeldElsewhere(const TQdestinationList& directory, const QString& name,
                     const QString& address, bool onlyAvailable) {
    const auto held = directory.find(name);
    if (!held || (onlyAvailable && !held->isAvailable())) {
        return false;
    }
    // An empty held address conflicts with nothing, so the answer is false.
    const QString heldAddress = held->TCPIPdest().ipAddr();
    return !heldAddress.isEmpty() && heldAddress != address;
}

} // namespace pax::discoverySighting

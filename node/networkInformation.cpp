/*
 * Picks the first listed IPv4 address as the machine's, or nothing when the list is empty.
 */
#include "node/networkInformation.h"

namespace pax {

std::optional<IPv4InterfaceAddress> networkInformation::primaryAddress() const {
    const QList<IPv4InterfaceAddress> addresses = localIPv4Addresses();
    if (addresses.isEmpty()) {
        return std::nullopt;
    }
    return addresses.first();
}

} // namespace pax

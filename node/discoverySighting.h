#pragma once

#include <QString>

namespace pax {

class TQdestinationList;

// Anyone on the network can forge a datagram or a service, so a discovery sighting never moves a
// user away from the address the directory holds: the node pings the new address instead, and
// only the peer's accepted reply moves the user.
namespace discoverySighting {

// Whether the user is held at an address other than address; with onlyAvailable only while the
// user is available there.
bool isHeldElsewhere(const TQdestinationList& directory, const QString& name,
                     const QString& address, bool onlyAvailable);

} // namespace discoverySighting
} // namespace pax

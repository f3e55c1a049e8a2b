#pragma once

#include <QString>

namespace pax {

class TQdestinationList;

// Anyone on the network can forge a datagram or a service, so a discovery sighting never moves a
// user away from the address the directory holds while he is available there: the node pings the
// new address instead. Only the user's own fresh mail moves him (net/PROTOCOL.md), or a sighting
// once a failed send has made him unavailable.
namespace discoverySighting {

// Whether the user is held at an address other than address; with onlyAvailable only while the
// user is available there.
bool isHeldElsewhere(const TQdestinationList& directory, const QString& name,
                     const QString& address, bool onlyAvailable);

} // namespace discoverySighting
} // namespace pax

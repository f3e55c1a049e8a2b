#pragma once

#include <QHostAddress>
#include <QList>

#include <optional>

namespace pax {

// One IPv4 address of the machine with the mask and broadcast address of its subnet.
struct IPv4InterfaceAddress {
    QHostAddress ip;
    QHostAddress netmask;
    QHostAddress broadcast; // null when the interface has none (loopback)
};

// What the node asks of the machine's network set-up. The Qt form reads the interfaces; tests
// use a fake, so they never depend on the machine's real networks.
class networkInformation {
public:
    virtual ~networkInformation() = default;

    // The IPv4 addresses of interfaces that are up; the machine's own interface comes first,
    // loopback last.
    virtual QList<IPv4InterfaceAddress> localIPv4Addresses() const = 0;
    // Where the node's UDP broadcasts go.
    virtual QHostAddress broadcastAddress() const = 0;

    // The address that counts as the machine's: the first of localIPv4Addresses.
    std::optional<IPv4InterfaceAddress> primaryAddress() const;
};

} // namespace pax

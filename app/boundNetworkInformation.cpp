/*
 * Narrows the machine's network to one bound address. Loopback is answered from fixed values;
 * other addresses are looked up among the machine's interfaces at each call.
 */
#include "app/boundNetworkInformation.h"

#include "node/QtNetworkInformation.h"

namespace pax {

QList<IPv4InterfaceAddress> boundNetworkInformation::localIPv4Addresses() const {
    if (m_bound.isLoopback()) {
        return {{m_bound, QHostAddress(QStringLiteral("255.0.0.0")),
                 QHostAddress(QStringLiteral("127.255.255.255"))}};
    }
    for (const IPv4InterfaceAddress& address : QtNetworkInformation().localIPv4Addresses()) {
        if (address.ip == m_bound) {
            return {address};
        }
    }
    // No interface holds the address now, so the list is empty.
    return {};
}

QHostAddress boundNetworkInformation::broadcastAddress() const {
    const auto own = primaryAddress();
    return own && !own->broadcast.isNull() ? own->broadcast : QHostAddress(QHostAddress::Broadcast);
}

} // namespace pax

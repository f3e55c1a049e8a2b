/*
 * Lists the IPv4 addresses of interfaces that are both up and running, and derives the broadcast
 * address from the primary one. Outward and loopback addresses are gathered apart and joined with
 * loopback last, so the first entry is a loopback address only when no outward interface has an
 * IPv4 address.
 */
#include "node/QtNetworkInformation.h"

#include <QNetworkInterface>

namespace pax {

namespace {

void appendIPv4(const QNetworkInterface& interface, QList<IPv4InterfaceAddress>& addresses) {
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            addresses.append({entry.ip(), entry.netmask(), entry.broadcast()});
        }
    }
}

} // namespace

QList<IPv4InterfaceAddress> QtNetworkInformation::localIPv4Addresses() const {
    QList<IPv4InterfaceAddress> outward;
    QList<IPv4InterfaceAddress> loopback;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning)) {
            continue;
        }
        appendIPv4(interface, flags.testFlag(QNetworkInterface::IsLoopBack) ? loopback : outward);
    }
    return outward + loopback;
}

QHostAddress QtNetworkInformation::broadcastAddress() const {
    const auto own = primaryAddress();
    // An address without a broadcast, as on a point-to-point link, falls through to the limited
    // broadcast.
    if (own && !own->broadcast.isNull()) {
        return own->broadcast;
    }
    return QHostAddress(QHostAddress::Broadcast);
}

} // namespace pax

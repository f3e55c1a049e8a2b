#pragma once

#include "node/networkInformation.h"

namespace pax::testing {

// A machine with the interfaces a test gives it; loopback addresses only, nothing is sent.
class FakeNetworkInformation : public networkInformation {
public:
    QList<IPv4InterfaceAddress> localIPv4Addresses() const override { return addresses; }
    QHostAddress broadcastAddress() const override { return broadcast; }

    void addAddress(const char* ip, const char* mask) {
        addresses.append({QHostAddress(QString::fromLatin1(ip)),
                          QHostAddress(QString::fromLatin1(mask)), QHostAddress()});
    }

    QList<IPv4InterfaceAddress> addresses;
    QHostAddress broadcast{QStringLiteral("127.255.255.255")};
};

} // namespace pax::testing

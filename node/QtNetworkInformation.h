#pragma once

#include "node/networkInformation.h"

namespace pax {

// The machine's interfaces as Qt reports them, read afresh on every call.
class QtNetworkInformation : public networkInformation {
public:
    QList<IPv4InterfaceAddress> localIPv4Addresses() const override;
    // The directed broadcast of the machine's own interface; the limited broadcast
    // (255.255.255.255) when it has none.
    QHostAddress broadcastAddress() const override;
};

} // namespace pax

#pragma once

#include "node/networkInformation.h"

namespace pax {

// The machine's network as seen from one bound address, for trials and tests that run several
// programs on one machine: a loopback address is its own interface (mask 255.0.0.0) with the
// broadcast 127.255.255.255; any other address is the machine's interface that holds it.
class boundNetworkInformation : public networkInformation {
public:
    explicit boundNetworkInformation(QHostAddress bound) : m_bound(std::move(bound)) {}

    QList<IPv4InterfaceAddress> localIPv4Addresses() const override;
    QHostAddress broadcastAddress() const override;

private:
    QHostAddress m_bound;
};

} // namespace pax

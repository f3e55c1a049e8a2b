#include "node/QtNetworkInformation.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

// Reads the machine's interfaces only; nothing is sent. Under the test run's private namespace
// only loopback is up.
TEST(QtNetworkInformation, ListsIPv4AddressesWithLoopbackLast) {
    const QtNetworkInformation machine;
    const QList<IPv4InterfaceAddress> addresses = machine.localIPv4Addresses();
    bool loopbackSeen = false;
    for (const IPv4InterfaceAddress& address : addresses) {
        EXPECT_EQ(address.ip.protocol(), QAbstractSocket::IPv4Protocol);
        EXPECT_FALSE(address.netmask.isNull());
        EXPECT_FALSE(loopbackSeen && !address.ip.isLoopback())
            << address.ip.toString().toStdString();
        loopbackSeen = loopbackSeen || address.ip.isLoopback();
    }
    const auto primary = machine.primaryAddress();
    EXPECT_EQ(primary.has_value(), !addresses.isEmpty());
    if (primary) {
        EXPECT_EQ(primary->ip, addresses.first().ip);
    }
    EXPECT_FALSE(machine.broadcastAddress().isNull());
}

} // namespace
} // namespace pax

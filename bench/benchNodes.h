#pragma once

// What the benchmarks that run real nodes share: the one Qt application of the process, and a
// node context with sockets bound to one loopback address and the system's clock.

#include "core/Clock.h"
#include "node/TQnodeContext.h"
#include "tests/net/FakeNetContext.h"
#include "tests/node/FakeNetworkInformation.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <memory>

namespace pax::bench {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "paxtell_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

class LoopbackNodeContext : public TQnodeContext {
public:
    explicit LoopbackNodeContext(const QString& address = QStringLiteral("127.0.0.1"))
        : net(QHostAddress(address)) {
        machine->addAddress(address.toLatin1().constData(), "255.0.0.0");
    }
    TQnetContext& netContext() override { return net; }
    preferences* identity() override { return nullptr; }
    std::shared_ptr<const networkInformation> machineNetwork() const override { return machine; }
    const Clock& clock() const override { return SystemClock::instance(); }

    testing::FakeNetContext net;
    std::shared_ptr<testing::FakeNetworkInformation> machine =
        std::make_shared<testing::FakeNetworkInformation>();
};

} // namespace pax::bench

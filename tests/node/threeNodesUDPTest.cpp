#include "net/NX5listener.h"
#include "net/TQconnQueue.h"
#include "net/TQserver.h"
#include "node/TQnodeServerFactory.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/FakeBonjourAdapters.h"
#include "tests/node/NodeFixture.h"

namespace pax {
namespace {

using testing::eventually;

// One node on its own loopback address with the real UDP notifier.
class UDPnode {
public:
    UDPnode(const QString& name, const QString& address, quint16 port, const QString& folder)
        : context(address) {
        context.machine->addAddress(address.toLatin1().constData(), "255.0.0.0");
        node =
            std::make_unique<TQnode>(testing::nodeParameters(name, folder, port), &client, context);
        factory = std::make_unique<TQnodeServerFactory>(*node, context, bonjour);
        server = TQserver::create(port, *node, true, false, *factory, context.net);
        server->startListening();
    }
    ~UDPnode() {
        if (server) {
            server->close();
        }
        node->close();
    }

    bool isAvailableAt(const QString& name, const QString& address) const {
        const auto found = node->destinationList()->destination(name);
        return found && found->isAvailable() && found->TCPIPdest().ipAddr() == address;
    }

    testing::FakeNodeContext context;
    testing::FakeNodeClient client;
    testing::FakeBonjourAdapters bonjour;
    std::unique_ptr<TQnode> node;
    std::unique_ptr<TQnodeServerFactory> factory;
    std::shared_ptr<TQserver> server;
};

TEST(ThreeNodesUDPTest, AHelloMakesANodeKnownBothWaysAndItsByeMakesItUnavailable) {
    testing::NetLogCapture net;
    RecordingReportHost reports;
    QTemporaryDir folder;
    TQdestination::registerCreator(*net.factory);
    const quint16 port = testing::LoopbackNode::freePort();
    std::vector<std::unique_ptr<UDPnode>> nodes;
    for (const char* name : {"Ann", "Bob", "Cal"}) {
        const QString address = QStringLiteral("127.0.0.%1").arg(nodes.size() + 1);
        nodes.push_back(std::make_unique<UDPnode>(QLatin1String(name), address, port,
                                                  QDir(folder.path()).filePath(name)));
    }
    UDPnode &ann = *nodes[0], &bob = *nodes[1], &cal = *nodes[2];
    ASSERT_TRUE(ann.server->notifier() && bob.server->notifier() && cal.server->notifier());

    ann.server->notifier()->sendHello();
    EXPECT_TRUE(eventually([&] {
        return bob.isAvailableAt("Ann", "127.0.0.1") && cal.isAvailableAt("Ann", "127.0.0.1") &&
               ann.isAvailableAt("Bob", "127.0.0.2") && ann.isAvailableAt("Cal", "127.0.0.3");
    }));
    EXPECT_FALSE(bob.node->destinationList()->destination("Cal")) << "only Ann said hello";
    // A ping reply still on its way would make Ann available again after her bye.
    ASSERT_TRUE(
        eventually([&] { return bob.node->sendQ()->isEmpty() && cal.node->sendQ()->isEmpty(); }));

    ann.server->close();
    ann.server.reset();
    EXPECT_TRUE(eventually([&] {
        const auto atBob = bob.node->destinationList()->destination("Ann");
        const auto atCal = cal.node->destinationList()->destination("Ann");
        return !atBob->isAvailable() && !atCal->isAvailable();
    })) << net.text().toStdString();
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

} // namespace
} // namespace pax

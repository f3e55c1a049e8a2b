/*
 * Starts three UDP nodes on loopback and follows Ann's presence from her hello to her bye. One
 * hello makes her known to Bob and Cal, and their ping replies make them known to her; closing her
 * server then has to mark her unavailable at both.
 */
#include "net/NX5listener.h"
#include "net/TQconnQueue.h"
#include "node/nodeLayer.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/UDPnode.h"

namespace pax {
namespace {

using testing::eventually;

TEST(ThreeNodesUDPTest, AHelloMakesANodeKnownBothWaysAndItsByeMakesItUnavailable) {
    testing::NetLogCapture net;
    RecordingReportHost reports;
    QTemporaryDir folder;
    net.restart(initializeNodeLayer);
    const auto nodes = testing::threeUDPnodes(folder.path());
    testing::UDPnode &ann = *nodes[0], &bob = *nodes[1], &cal = *nodes[2];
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

    // Only Ann's server goes; her node object stays alive, so the change at Bob and Cal comes from
    // the close and not from the end of the node.
    ann.server->close();
    ann.server.reset();
    EXPECT_TRUE(eventually([&] {
        const auto atBob = bob.node->destinationList()->destination("Ann");
        const auto atCal = cal.node->destinationList()->destination("Ann");
        // The bye leaves Ann's entry in both lists and marks it unavailable.
        return !atBob->isAvailable() && !atCal->isAvailable();
    })) << net.text().toStdString();
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

} // namespace
} // namespace pax

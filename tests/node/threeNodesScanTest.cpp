/*
 * Runs one real network scan from Ann's node over loopback and checks that two nodes she holds as
 * unavailable become available again. The scanner works inside the Qt event loop and reports to a
 * recording client; the client's finish callback destroys the scanner, and the test waits for that
 * pointer to become null. Afterwards it waits for the send queues to drain.
 */
#include "net/TQconnQueue.h"
#include "node/TQnetworkScanner.h"
#include "node/nodeLayer.h"
#include "node/scanListeningSide.h"
#include "tests/net/LoopbackNode.h"
#include "tests/node/ScanFakes.h"
#include "tests/node/UDPnode.h"

#include <QTest>

namespace pax {
namespace {

TEST(ThreeNodesScanTest, OneScanMakesTheOtherNodesAvailableAgain) {
    testing::NetLogCapture net;
    RecordingReportHost reports;
    QTemporaryDir folder;
    net.restart(initializeNodeLayer);
    const auto nodes = testing::threeUDPnodes(folder.path());
    testing::UDPnode& ann = *nodes[0];
    TQdestinationList& known = *ann.node->destinationList();
    known.addTCPIP("Bob", "127.0.0.2", false, QString(), "2.0.1", QString(), true);
    known.addTCPIP("Cal", "127.0.0.3", false, QString(), "2.0.1", QString(), true);
    known.reset();
    // Bob and Cal must start out unavailable, or the checks after the scan would prove nothing.
    ASSERT_FALSE(ann.isAvailableAt("Bob", "127.0.0.2") || ann.isAvailableAt("Cal", "127.0.0.3"));

    Dictionary range;
    for (int last = 1; last <= 10; ++last) {
        range.setValue(QStringLiteral("127.0.0.%1").arg(last), qint32(range.count()));
    }
    const TQserverScanSide side(*ann.server);
    testing::RecordingScanClient client;
    auto scanner = TQnetworkScanner::create(*ann.node, side, &client, range, 2, 50);
    client.onFinished = [&] { scanner.reset(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scanner; }, 20000)) << net.text().toStdString();
    EXPECT_TRUE(ann.isAvailableAt("Bob", "127.0.0.2"));
    EXPECT_TRUE(ann.isAvailableAt("Cal", "127.0.0.3"));
    EXPECT_TRUE(ann.isAvailableAt("Ann", "127.0.0.1"));
    EXPECT_EQ(client.events, QStringList({"scanning", "finished"}));
    EXPECT_TRUE(net.has("TQnetworkScanner", "sending UDP hello"));
    EXPECT_TRUE(reports.shownReports.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(nodes.begin(), nodes.end(),
                               [](const auto& n) { return n->node->sendQ()->isEmpty(); });
        },
        30000));
}

} // namespace
} // namespace pax

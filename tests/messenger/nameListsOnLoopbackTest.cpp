#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQmessengerServer.h"
#include "messenger/VKfHash.h"
#include "messenger/messengerLayer.h"
#include "net/TQconnQueue.h"
#include "net/TQencryptionStandard.h"
#include "node/scanListeningSide.h"
#include "settings/VKnetworking.h"
#include "storage/storedHash.h"
#include "tests/messenger/RecordingMessengerClient.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/ListeningNode.h"

#include <QDir>

namespace pax {
namespace {

using testing::eventually;

// A user's node, listening side (UDP and Bonjour off) and relaying messenger on one loopback
// address and folder, encrypting with the workgroup's pass phrase as a default installation
// does. Its scans run through the real listening side and the network settings in its folder.
class ScanningNode : public testing::ListeningNode {
public:
    ScanningNode(const QString& name, const QString& address, quint16 port, const QString& folder)
        : ListeningNode(name, address, port, folder), side(*server) {
        client.netPass = QStringLiteral("workgroup secret");
        node->setCrypter(std::make_shared<TQencryptionStandard>(client.netPass));
        messenger = TQmessenger::create<TQmessengerServer>(
            QDir(folder).filePath(QStringLiteral("data")), *node, &messengerClient, random);
        QDir().mkpath(folder);
        networking = std::make_unique<VKnetworking>(folder);
        messenger->setScanSources({&side, networking.get(), {}});
    }
    ~ScanningNode() override { messenger.reset(); }

    // Scans 127.0.0.first to 127.0.0.last besides the stored addresses.
    void scanRange(int first, int last) {
        networking->set(QStringLiteral("IPscanningActive"), Variant(true));
        networking->set(
            QStringLiteral("IPscanningRangeList"),
            Variant(
                QStringLiteral("127.0.0.%1-%2:%3:t=Lab").arg(first).arg(last).arg(node->port())));
    }
    bool idle() const { return node->sendQ()->isEmpty(); }
    QString viaServer(const QString& name) const {
        const auto known = entry(name);
        return known ? known->getData(QStringLiteral("s")) : QStringLiteral("(unknown)");
    }

    testing::RecordingMessengerClient messengerClient;
    randomGetter random{11};
    TQserverScanSide side;
    std::unique_ptr<VKnetworking> networking;
    std::shared_ptr<TQmessengerServer> messenger;
};

// Ann (127.0.0.1) knows only the server Srv (.2), who has seen Cal (.3); Cal never contacts Ann.
class NameListsOnLoopbackTest : public ::testing::Test {
protected:
    NameListsOnLoopbackTest() {
        net.restart(initializeMessengerLayer);
        ann = startNode(QStringLiteral("Ann"), 1);
        srv = startNode(QStringLiteral("Srv"), 2);
        cal = startNode(QStringLiteral("Cal"), 3);
        srv->node->myFlagsSet(QStringLiteral("s"));
        // Srv as Ann stored him: an address, nothing of his serving, not on-line now.
        ann->node->destinationList()->addTCPIP(QStringLiteral("Srv"), QStringLiteral("127.0.0.2"),
                                               false, QString(), QString(), QString(), true);
        ann->scanRange(1, 2);
    }
    ~NameListsOnLoopbackTest() override {
        EXPECT_TRUE(eventually([&] { return ann->idle() && srv->idle() && cal->idle(); }));
        EXPECT_TRUE(reports.shownReports.isEmpty());
    }

    std::unique_ptr<ScanningNode> startNode(const QString& name, int host) {
        auto made = std::make_unique<ScanningNode>(name, QStringLiteral("127.0.0.%1").arg(host),
                                                   port, QDir(folder.path()).filePath(name));
        EXPECT_TRUE(made->isListening());
        return made;
    }

    // Cal shows himself to Srv alone; Ann's scan ends with the server's list merged.
    void scanFromAnn() {
        cal->node->sendPing(QStringLiteral("127.0.0.2"), 0);
        ASSERT_TRUE(eventually([&] { return srv->isAvailable(QStringLiteral("Cal")); }));
        ASSERT_EQ(ann->entry(QStringLiteral("Cal")), nullptr);

        ann->messenger->scanNetwork();
        ASSERT_TRUE(ann->messenger->scanner());
        EXPECT_TRUE(ann->messenger->amScanning);
        ASSERT_TRUE(eventually([&] { return ann->viaServer(QStringLiteral("Cal")) == "Srv"; }))
            << net.text().toStdString();
        EXPECT_FALSE(ann->messenger->scanner());
        EXPECT_FALSE(ann->messenger->amScanning);
    }

    // Known at most from a server's list: no address and no sighting of the node's own.
    static bool neverSeenDirectly(ScanningNode& node, const QString& name) {
        const auto entry = node.entry(name);
        return !entry || (entry->TCPIPdest().ipAddr().isEmpty() && entry->lastTimeSeenByMe == 0);
    }

    testing::NetLogCapture net;
    RecordingReportHost reports;
    QTemporaryDir folder;
    quint16 port = testing::LoopbackNode::freePort();
    std::unique_ptr<ScanningNode> ann, srv, cal;
};

TEST_F(NameListsOnLoopbackTest, AScanEndsWithTheServersUsersReachableThroughIt) {
    scanFromAnn();
    EXPECT_TRUE(ann->isAvailable(QStringLiteral("Srv")));
    EXPECT_EQ(ann->entry(QStringLiteral("Srv"))->flags, "s") << "learnt from the scan's ping";
    const auto heardOf = ann->entry(QStringLiteral("Cal"));
    EXPECT_TRUE(heardOf->TCPIPdest().available()) << "the server's word";
    EXPECT_EQ(heardOf->TCPIPdest().ipAddr(), "");
    EXPECT_EQ(heardOf->lastTimeSeenByMe, 0);
    EXPECT_FALSE(heardOf->isAvailable()) << "not for sending directly";

    ann->messenger->send(QStringLiteral("m1"), QStringLiteral("Subject: hi\rlunch?"), {"Cal"},
                         nullptr, nullptr, nullptr, 2);
    ASSERT_TRUE(eventually([&] { return cal->messengerClient.received.size() == 1; }));
    const auto arrived = cal->messengerClient.received.front();
    EXPECT_EQ(arrived->get("orig").toText(), "Ann");
    EXPECT_EQ(arrived->get("from").toText(), "Srv");
    ASSERT_TRUE(eventually([&] {
        const auto sent = ann->messenger->envelopeStore()
                              .get(QStringLiteral("m1"))
                              .objectAs<TQenvelopeDelivery>();
        return sent && sent->stateOf(QStringLiteral("Srv")) == TQenvelopeDelivery::delivered;
    }));
    EXPECT_TRUE(neverSeenDirectly(*cal, QStringLiteral("Ann"))) << "Cal never heard from Ann";

    // The next scan marks Cal unavailable; the server's list at its end brings him back.
    ann->messenger->scanNetwork();
    EXPECT_FALSE(heardOf->TCPIPdest().available());
    ASSERT_TRUE(eventually([&] { return !ann->messenger->scanner(); }));
    EXPECT_TRUE(eventually([&] { return heardOf->TCPIPdest().available(); }));
    EXPECT_EQ(ann->viaServer(QStringLiteral("Cal")), "Srv");
}

TEST_F(NameListsOnLoopbackTest, AServerPassesAMergedUserOn) {
    scanFromAnn();
    // Dee is known to Cal alone; Srv's push window has passed since it started.
    cal->node->destinationList()->addTCPIP(QStringLiteral("Dee"), QStringLiteral("127.0.0.4"),
                                           false, QString(), QString(), QString(), true);
    srv->context.fakeClock.advanceSeconds(61);
    cal->messenger->sendNameListByName(QStringLiteral("Dee"));

    ASSERT_TRUE(eventually([&] { return ann->viaServer(QStringLiteral("Dee")) == "Srv"; }))
        << net.text().toStdString();
    EXPECT_FALSE(ann->entry(QStringLiteral("Dee"))->TCPIPdest().available());
    const auto atServer = srv->entry(QStringLiteral("Dee"));
    ASSERT_NE(atServer, nullptr);
    EXPECT_EQ(atServer->getData(QStringLiteral("s")), "") << "a client's list sets no server";
    EXPECT_FALSE(atServer->TCPIPdest().available());
    ASSERT_TRUE(eventually([&] { return srv->idle(); }));
    EXPECT_TRUE(neverSeenDirectly(*cal, QStringLiteral("Ann")));
}

} // namespace
} // namespace pax

/*
 * Runs three real listening nodes in one process and checks what they learn from one another
 * through pings, a name deletion, a message and a good-bye. The fixture builds the nodes for one
 * of three encryption modes, and the one test body is repeated for each mode. The traffic passes
 * through real queues and the event loop, so the test awaits its effects with eventually. The
 * stages build on each other: the pings make the nodes known before anything is sent by name.
 */
#include "net/NX5listener.h"
#include "net/TQconnQueue.h"
#include "net/TQencryptionStandard.h"
#include "net/TQserver.h"
#include "node/nodeLayer.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/RecordingSenderClient.h"
#include "tests/net/ServerFakes.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/ListeningNode.h"
#include "tests/node/NodeFixture.h"

namespace pax {
namespace {

using testing::eventually;

const QString kPass = QStringLiteral("workgroup secret");

using LocalNode = testing::ListeningNode;

// In None no node gets a crypter, in All each of the three does, and in CalAdopts only Ann and Bob
// do, so Cal has to take one over from encrypted traffic.
enum class Encryption { None, All, CalAdopts };

// Ann, Bob and Cal on 127.0.0.1, .2 and .3, one port, each in its own folder.
class ThreeNodesTest : public ::testing::TestWithParam<Encryption> {
protected:
    ThreeNodesTest() {
        net.restart(initializeNodeLayer);
        const quint16 port = testing::LoopbackNode::freePort();
        const QStringList names{"Ann", "Bob", "Cal"};
        for (int i = 0; i < 3; ++i) {
            const QString address = QStringLiteral("127.0.0.%1").arg(i + 1);
            nodes.push_back(std::make_unique<LocalNode>(names[i], address, port,
                                                        QDir(folder.path()).filePath(names[i])));
            addresses.insert(names[i], address);
        }
        const Encryption mode = GetParam();
        for (int i = 0; i < 3; ++i) {
            // Index 2 is Cal, so in CalAdopts the loop gives crypters to nodes 0 and 1 and leaves
            // his unset.
            const bool adopts = mode == Encryption::CalAdopts && i == 2;
            if (mode != Encryption::None && !adopts) {
                nodes[i]->node->setCrypter(std::make_shared<TQencryptionStandard>(kPass));
            }
        }
    }

    LocalNode& ann() { return *nodes[0]; }
    LocalNode& bob() { return *nodes[1]; }
    LocalNode& cal() { return *nodes[2]; }

    bool allQueuesEmpty() const {
        for (const auto& each : nodes) {
            if (!each->node->sendQ()->isEmpty()) {
                return false;
            }
        }
        return true;
    }
    void pingOthers(LocalNode& from) {
        for (const auto& to : nodes) {
            if (to.get() != &from) {
                from.node->sendPing(addresses.value(to->node->myname()), 0);
            }
        }
        // Waiting here keeps one node's pings from overlapping with the next node's, since the
        // test calls this for each node in turn. ASSERT_TRUE requires a function returning void.
        ASSERT_TRUE(eventually([&] { return allQueuesEmpty(); }));
    }
    // Whether every node holds the other two as available at their own addresses.
    bool everybodyKnowsEverybody() const {
        for (const auto& at : nodes) {
            for (const auto& other : nodes) {
                const QString name = other->node->myname();
                if (at == other) {
                    continue;
                }
                const auto found = at->entry(name);
                // A name the node does not know gives an empty result, so that is tested before
                // the entry is used.
                if (!found || !found->isAvailable() ||
                    found->TCPIPdest().ipAddr() != addresses.value(name)) {
                    return false;
                }
            }
        }
        return true;
    }

    testing::NetLogCapture net;
    RecordingReportHost reports;
    QTemporaryDir folder;
    QHash<QString, QString> addresses;
    // Declared last, so the nodes are destroyed first, while the folder that holds their files and
    // the log capture still exist.
    std::vector<std::unique_ptr<LocalNode>> nodes;
};

TEST_P(ThreeNodesTest, NodesPingEachOtherAndHearOfGoodByesAndDeletions) {
    ASSERT_TRUE(ann().isListening() && bob().isListening() && cal().isListening());
    pingOthers(ann());
    pingOthers(bob());
    pingOthers(cal());
    EXPECT_TRUE(eventually([&] { return everybodyKnowsEverybody(); }));
    EXPECT_EQ(cal().node->crypter() != nullptr, GetParam() != Encryption::None)
        << "a node without a crypter keeps the one it read the first encrypted ping with";

    for (LocalNode* at : {&ann(), &bob()}) {
        at->node->destinationList()->addTCPIP(QStringLiteral("Dan"), QStringLiteral("127.0.0.9"),
                                              true, QString(), QString(), QString(), true);
    }
    // Dan was added to Ann's and Bob's lists but not to Cal's, so his disappearance there shows
    // that Cal's message reached them.
    cal().node->sendDeleteName(QStringLiteral("Dan"));
    EXPECT_TRUE(eventually([&] { return !ann().entry("Dan") && !bob().entry("Dan"); }));
    EXPECT_TRUE(ann().node->destinationList()->deletedNames().defined(QStringLiteral("Dan")));

    const auto receiver = std::make_shared<testing::RecordingReceiver>();
    bob().node->registerReceiverClient(receiver, QStringLiteral("msg"));
    const auto client = std::make_shared<testing::RecordingSenderClient>();
    const auto message = ann().node->makeIDMessage(QStringLiteral("m1"), {QStringLiteral("Bob")},
                                                   QStringLiteral("In"), nullptr);
    ann().node->sendMessage(*message, {QStringLiteral("Bob")}, nullptr, client);
    ASSERT_TRUE(eventually([&] { return client->finished.size() == 1; }));
    EXPECT_EQ(client->finished.front().error, "");
    // No further wait is made: the receiver has to have been called once by the time the sender's
    // client hears of the finish.
    ASSERT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(receiver->calls.front().message->get("text").toText(), "In");
    EXPECT_EQ(receiver->calls.front().encrypted, GetParam() != Encryption::None);

    ann().node->sendGoodBye(false);
    EXPECT_TRUE(eventually([&] { return !bob().isAvailable("Ann") && !cal().isAvailable("Ann"); }));
    EXPECT_TRUE(eventually([&] { return allQueuesEmpty(); }));
    // The good-bye changes how the others see Ann, not how she sees them.
    EXPECT_TRUE(ann().isAvailable("Bob"));
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Encryption, ThreeNodesTest,
                         ::testing::Values(Encryption::None, Encryption::All,
                                           Encryption::CalAdopts),
                         [](const ::testing::TestParamInfo<Encryption>& info) {
                             switch (info.param) {
                             case Encryption::None:
                                 return "Plain";
                             case Encryption::All:
                                 return "Encrypted";
                             case Encryption::CalAdopts:
                                 return "OneAdoptsTheCrypter";
                             }
                             // Reached by none of the three values; it gives the lambda a result
                             // on each path.
                             return "";
                         });

} // namespace
} // namespace pax

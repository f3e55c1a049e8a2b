/*
 * Sends mail between messenger nodes on loopback addresses and checks the way it takes when the
 * addressee can be reached only through a server. Each test starts its nodes on one shared port
 * and fills their directories with knows(), which sets up the route before send() is called. The
 * nodes work asynchronously, so results are polled with eventually(): at the receiver's client, in
 * the sender's delivery record, in a relay's message store or in the shared log.
 */
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQexpirationQueue.h"
#include "messenger/TQmessengerServer.h"
#include "messenger/VKfHash.h"
#include "messenger/messengerLayer.h"
#include "net/NX5listener.h"
#include "net/TQconnQueue.h"
#include "net/TQencryptionStandard.h"
#include "net/TQserver.h"
#include "storage/storedHash.h"
#include "tests/messenger/RecordingMessengerClient.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/ServerFakes.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/ListeningNode.h"
#include "tests/node/NodeFixture.h"

#include <QDir>

namespace pax {
namespace {

using testing::eventually;

// A user's node, listening side and relaying messenger on one loopback address and folder.
class RelayNode : public testing::ListeningNode {
public:
    RelayNode(const QString& name, const QString& address, quint16 port, const QString& folder)
        : ListeningNode(name, address, port, folder) {
        // Done in the body because the base has built node by then, and messengerClient and random
        // are constructed too. The destructor drops the messenger first, while all three still
        // exist.
        messenger = TQmessenger::create<TQmessengerServer>(
            QDir(folder).filePath(QStringLiteral("data")), *node, &messengerClient, random);
    }
    ~RelayNode() override { messenger.reset(); }

    void encrypt(const QString& passPhrase) {
        client.netPass = passPhrase;
        node->setCrypter(std::make_shared<TQencryptionStandard>(passPhrase));
    }
    // A user as this node knows him: seen (now) or only heard of, through a server or not.
    void knows(const QString& name, int host, bool seen, bool available,
               const QString& flags = QString(), const QString& via = QString()) {
        TQdestinationList& directory = *node->destinationList();
        directory.addTCPIP(name, QStringLiteral("127.0.0.%1").arg(host), available, QString(),
                           QString(), flags, true);
        // addTCPIP gets true as its last argument even for a user not seen, so the record is set
        // afterwards: with seen false the time ends as 0, otherwise as the fake clock's present
        // second.
        const auto known = directory.destination(name);
        known->flags = flags;
        known->lastTimeSeenByMe = seen ? double(context.fakeClock.utcSeconds()) : 0;
        known->TCPIPdest().setAvailable(available);
        if (!via.isEmpty()) {
            // The server to go through is kept by name under the key s; the hop limit test uses
            // this to point One at Two and Two at One.
            known->setData(QStringLiteral("s"), via);
        }
    }
    std::shared_ptr<TQenvelopeDelivery> record(const QString& id) {
        return messenger->envelopeStore().get(id).objectAs<TQenvelopeDelivery>();
    }
    bool idle() const { return node->sendQ()->isEmpty(); }

    testing::RecordingMessengerClient messengerClient;
    randomGetter random{11};
    std::shared_ptr<TQmessengerServer> messenger;
};

// The parameter says whether the nodes encrypt. Nodes are locals of a test, so they are gone
// before the folder and the log are destroyed.
class RelayOnLoopbackTest : public ::testing::TestWithParam<bool> {
protected:
    RelayOnLoopbackTest() { net.restart(initializeMessengerLayer); }

    std::unique_ptr<RelayNode> startNode(const QString& name, int host) {
        auto made = std::make_unique<RelayNode>(name, QStringLiteral("127.0.0.%1").arg(host), port,
                                                QDir(folder.path()).filePath(name));
        if (GetParam()) {
            made->encrypt(QStringLiteral("workgroup secret"));
        }
        return made;
    }

    testing::NetLogCapture net;
    RecordingReportHost reports;
    QTemporaryDir folder;
    // Picked once per test, since the nodes differ only in address: knows() takes a host number
    // but no port.
    quint16 port = testing::LoopbackNode::freePort();
};

// Ann has Cal as unavailable and Srv as an available server (flag s), while Srv has Cal as
// available, so m1 goes from Ann to Srv to Cal.
TEST_P(RelayOnLoopbackTest, MailForAUserOutOfReachTravelsThroughTheServer) {
    auto ann = startNode(QStringLiteral("Ann"), 1);
    auto srv = startNode(QStringLiteral("Srv"), 2);
    auto cal = startNode(QStringLiteral("Cal"), 3);
    srv->node->myFlagsSet(QStringLiteral("s"));
    ann->knows(QStringLiteral("Srv"), 2, true, true, QStringLiteral("s"));
    ann->knows(QStringLiteral("Cal"), 3, true, false);
    srv->knows(QStringLiteral("Cal"), 3, true, true);

    ann->messenger->send(QStringLiteral("m1"), QStringLiteral("Subject: hi\rlunch?"), {"Cal"},
                         nullptr, nullptr, nullptr, 2);
    ASSERT_TRUE(eventually([&] { return cal->messengerClient.received.size() == 1; }));
    const auto arrived = cal->messengerClient.received.front();
    EXPECT_EQ(arrived->get("orig").toText(), "Ann");
    EXPECT_EQ(arrived->get("from").toText(), "Srv");
    EXPECT_FALSE(arrived->defined(QStringLiteral("forward")));
    // Cal having the mail does not yet mean that Ann's record is updated, so this is polled too.
    // The state is looked up under Srv, the node to which Ann handed the mail.
    ASSERT_TRUE(eventually([&] {
        const auto sent = ann->record(QStringLiteral("m1"));
        return sent && sent->stateOf(QStringLiteral("Srv")) == TQenvelopeDelivery::delivered;
    }));
    EXPECT_TRUE(ann->record(QStringLiteral("m1"))
                    ->delivery.get("Srv")
                    .toText()
                    .startsWith("Forwarded to Srv for delivery to Cal on"));
    EXPECT_TRUE(eventually([&] { return srv->messenger->messageStore().len() == 0; }))
        << "the relay deletes untyped mail once it is passed on";

    if (GetParam()) {
        // A node that speaks plainly cannot delete a user at an encrypting one.
        auto eve = std::make_unique<RelayNode>(QStringLiteral("Eve"), QStringLiteral("127.0.0.4"),
                                               port, QDir(folder.path()).filePath("Eve"));
        eve->knows(QStringLiteral("Cal"), 3, true, true);
        eve->messenger->sendControlMailDeleteName(QStringLiteral("Srv"), {"Cal"});
        // A refused request leaves nothing to wait for at Cal, so the signs are read elsewhere:
        // Eve keeps the message and its expiry entry, her queue is empty and the log names the
        // refusal. Only then does a look at Cal's directory prove anything.
        ASSERT_TRUE(eventually([&] {
            return eve->messenger->messageStore().len() == 1 && eve->idle() &&
                   eve->messenger->expirationQueue().entries().size() == 1 &&
                   net.text().contains("encryption required");
        }));
        EXPECT_NE(cal->node->destinationList()->destination(QStringLiteral("Srv")), nullptr);
    }
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

// With a limit of 1, Ann's mail goes to One, One passes it to Two, and Two gives up instead of
// sending it back, hence "to One" in the log. No node is started at Cal's address, 127.0.0.9.
TEST_P(RelayOnLoopbackTest, TwoServersThatPointAtEachOtherStopAtTheHopLimit) {
    auto ann = startNode(QStringLiteral("Ann"), 1);
    auto one = startNode(QStringLiteral("One"), 2);
    auto two = startNode(QStringLiteral("Two"), 3);
    for (RelayNode* server : {one.get(), two.get()}) {
        server->node->myFlagsSet(QStringLiteral("s"));
        server->messenger->maxHopCount = 1;
    }
    ann->knows(QStringLiteral("One"), 2, true, true, QStringLiteral("s"));
    ann->knows(QStringLiteral("Cal"), 9, true, false);
    one->knows(QStringLiteral("Two"), 3, true, true, QStringLiteral("s"));
    one->knows(QStringLiteral("Cal"), 9, false, false, QString(), QStringLiteral("Two"));
    two->knows(QStringLiteral("One"), 2, true, true, QStringLiteral("s"));
    two->knows(QStringLiteral("Cal"), 9, false, false, QString(), QStringLiteral("One"));

    ann->messenger->send(QStringLiteral("m1"), QStringLiteral("Subject: hi\rlunch?"), {"Cal"},
                         nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(eventually([&] {
        return net.text().contains(
            "hop count exceeded when forwarding message originally to Cal, to One");
    })) << net.text().toStdString();
    // Giving up must also clean up: neither server keeps the message, and no queue holds a further
    // attempt.
    EXPECT_TRUE(eventually([&] {
        return ann->idle() && one->idle() && two->idle() &&
               one->messenger->messageStore().len() == 0 &&
               two->messenger->messageStore().len() == 0;
    }));
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, RelayOnLoopbackTest, ::testing::Bool());

} // namespace
} // namespace pax

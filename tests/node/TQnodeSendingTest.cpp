/*
 * Checks which connections a node puts into its send queue, who is told how a send ended, and what
 * the messages it builds contain. Tests fill the directory, send, and read the queue back through
 * queued(). Except for one ping that is waited for, sends stay queued until a test aborts them,
 * and the shared recording client then holds one report for each message send that ended. Delivery
 * to the own name can bypass the queue, and reports to the same client.
 */
#include "net/TQconnQueue.h"
#include "net/TQsendConn.h"
#include "node/TQattacher.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/RecordingSenderClient.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/NodeFixture.h"

namespace pax {
namespace {

const QString kAborted = QStringLiteral("sending was aborted");

// Writes down how it was asked to bundle; writes nothing.
class FakeAttacher : public TQattacher {
public:
    explicit FakeAttacher(QStringList files) : m_files(std::move(files)) {}
    qint32 getCount() const override { return qint32(m_files.size()); }
    QString getText(const QString& separator) const override { return m_files.join(separator); }
    TQattachments bundleAttachments(const QString& folder, bool compress,
                                    const QString& kind) override {
        // One line per call: the folder, "z" for compressed or "-" for not, and the kind, as in
        // "folder z none".
        asked.append(folder + u' ' + (compress ? u'z' : u'-') + u' ' + kind);
        return {};
    }
    QStringList asked;

private:
    QStringList m_files;
};

class TQnodeSendingTest : public testing::NodeFixture {
protected:
    ~TQnodeSendingTest() override {
        // A test may end without a node. Otherwise the sends left over are aborted here, while the
        // node and the recording client still exist.
        if (node) {
            node->clearSendQueue(0);
        }
    }

    // The destination names of the queued connections, in queue order.
    QStringList queued() const {
        QStringList names;
        for (const auto& connection : node->sendQ()->connections()) {
            // The queue hands out its connections by a base type. The unchecked cast relies on the
            // send queue holding nothing but TQsendConn.
            names.append(std::static_pointer_cast<TQsendConn>(connection)->destName());
        }
        return names;
    }

    std::shared_ptr<TQmessage> engineMessage(const QString& id = QStringLiteral("m1")) {
        // The message is always addressed to Ben. Where it really goes is decided by the names
        // given to sendMessage().
        return node->makeIDMessage(id, {QStringLiteral("Ben")}, QStringLiteral("hello"), nullptr);
    }

    std::shared_ptr<testing::RecordingSenderClient> client =
        std::make_shared<testing::RecordingSenderClient>();
};

TEST_F(TQnodeSendingTest, OnlyHeldAndAvailableNamesGetAConnectionAndTheOthersAreReturned) {
    make();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    // The first "false" makes Cal a held entry that is not available, which separates his case
    // from Nobody, who is not held at all.
    directory().addTCPIP(QStringLiteral("Cal"), QStringLiteral("127.0.0.3"), false, QString(),
                         QString(), QString(), true);
    const auto message = engineMessage();

    // With no names there is nobody to fail, so the list returned is empty and nothing is queued.
    EXPECT_TRUE(node->sendMessage(*message, QStringList(), nullptr, client).isEmpty());
    EXPECT_TRUE(node->sendQ()->isEmpty());
    const QStringList names{"Nobody", "Ben", "Cal", "oli"};
    // The names that got no connection come back in the order given. "oli" finds the entry "Oli",
    // so names match without regard to case.
    EXPECT_EQ(node->sendMessage(*message, names, nullptr, client), (QStringList{"Nobody", "Cal"}));
    EXPECT_EQ(queued(), (QStringList{"Ben", "Oli"})) << "the own name goes over TCP too";
    // The start is reported within sendMessage() itself. The end comes later, here when the queue
    // is cleared, and in queue order: Ben first, then Oli.
    ASSERT_EQ(client->starting.size(), 2u);
    EXPECT_TRUE(client->finished.empty());

    node->clearSendQueue(0);
    ASSERT_EQ(client->finished.size(), 2u);
    EXPECT_EQ(client->finished[0].error, kAborted);
    EXPECT_EQ(client->finished[1].destination, "Oli");
    // One string can carry several names, split at semicolons.
    EXPECT_EQ(node->sendMessage(*message, QStringLiteral("Ben;Nobody")), QStringList{"Nobody"});
}

TEST_F(TQnodeSendingTest, WithoutRealSendToSelfTheOwnNameIsDeliveredToTheReceiverAtOnce) {
    auto params = testing::nodeParameters(QStringLiteral("Oli"), folder.path(), 23142);
    // Turns off the TCP connection to oneself, so the message is handed over inside sendMessage()
    // and its end is already reported on return.
    params.realSendToSelf = false;
    make(params);
    const auto message = engineMessage();
    node->sendMessage(*message, {QStringLiteral("Oli")}, nullptr, client);
    ASSERT_EQ(client->finished.size(), 1u) << "delivered even without a receiver";

    const auto receiver = std::make_shared<testing::RecordingReceiver>();
    node->registerReceiverClient(receiver, QStringLiteral("msg"));
    EXPECT_TRUE(node->sendMessage(*message, {QStringLiteral("OLI")}, nullptr, client).isEmpty());
    EXPECT_TRUE(node->sendQ()->isEmpty());
    ASSERT_EQ(receiver->calls.size(), 1u);
    EXPECT_TRUE(receiver->calls.front().isLocal);
    EXPECT_FALSE(receiver->calls.front().encrypted);
    // The sender keeps its own message, so the receiver can change the one it gets without
    // touching it.
    EXPECT_NE(receiver->calls.front().handed, message.get()) << "the receiver gets a copy";
    EXPECT_EQ(receiver->calls.front().message->get("text").toText(), "hello");
    ASSERT_EQ(client->finished.size(), 2u);
    for (const auto& report : client->finished) {
        // No connection was made for a local delivery, so a client must expect a null one in its
        // reports.
        EXPECT_EQ(report.connection, nullptr);
        EXPECT_EQ(report.messageID, "m1");
        EXPECT_EQ(report.destination, "Oli");
        EXPECT_EQ(report.error, "");
    }

    receiver->refusal = QStringLiteral("unable to store message");
    node->sendMessage(*message, {QStringLiteral("Oli")}, nullptr, client);
    // The receiver's refusal text is passed on as the error of the send.
    ASSERT_EQ(client->finished.size(), 3u);
    EXPECT_EQ(client->finished.back().error, "unable to store message") << "not delivered";
}

TEST_F(TQnodeSendingTest, APingIsTaggedWithItsBatchAndCountedUntilItEnds) {
    // A port found free just before, so the connection attempt meets no listener and the ping ends
    // by itself.
    make(testing::nodeParameters(QStringLiteral("Oli"), folder.path(),
                                 testing::LoopbackNode::freePort()));
    const QString label = node->sendPing(QStringLiteral("127.0.0.1"), 77);
    ASSERT_EQ(node->sendQ()->count(), 1);
    const auto ping = std::static_pointer_cast<TQsendConn>(node->sendQ()->connections().front());
    EXPECT_EQ(label, ping->label());
    EXPECT_FALSE(label.isEmpty());
    EXPECT_TRUE(ping->isPing());
    EXPECT_EQ(node->batchCount(77), 1);
    // Batch 0 counts the sends that belong to no batch, not the whole queue.
    EXPECT_EQ(node->batchCount(0), 0);
    EXPECT_TRUE(testing::eventually([&] { return node->batchCount(77) == 0; }))
        << "nobody listens, so the ping ends";
}

TEST_F(TQnodeSendingTest, ClearingABatchAbortsOnlyItsPingsAndZeroAbortsEverything) {
    make();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    node->sendPing(QStringLiteral("127.0.0.4"), 7);
    node->sendPing(QStringLiteral("127.0.0.5"), 8);
    node->sendPing(QStringLiteral("127.0.0.6"), 7);
    const auto message = engineMessage();
    node->sendMessage(*message, {QStringLiteral("Ben")}, nullptr, client);

    node->clearSendQueue(7);
    EXPECT_EQ(node->batchCount(7), 0);
    EXPECT_EQ(node->batchCount(8), 1);
    // The ping of batch 8 and the message to Ben remain. The message belongs to no batch, so
    // clearing batch 7 passes it by.
    EXPECT_EQ(node->sendQ()->count(), 2);
    EXPECT_TRUE(client->finished.empty());

    node->clearSendQueue(0);
    EXPECT_TRUE(node->sendQ()->isEmpty());
    // Three sends were reported to nobody, being pings. The one report is for the message to Ben.
    ASSERT_EQ(client->finished.size(), 1u);
    EXPECT_EQ(client->finished.front().error, kAborted);
}

TEST_F(TQnodeSendingTest, TheFirstQueuedSendOfAMessageIsFoundAndOnlyItIsAborted) {
    make();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    see(QStringLiteral("Cal"), QStringLiteral("127.0.0.3"));
    const auto message = engineMessage();
    // One message to two names makes two connections with the same ID, so looking up the ID has to
    // settle for the first in the queue.
    node->sendMessage(*message, {QStringLiteral("Ben"), QStringLiteral("Cal")}, nullptr, client);

    const auto found = node->isMessageInSendQueue(QStringLiteral("m1"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->destName(), "Ben");
    EXPECT_EQ(node->isMessageInSendQueue(QStringLiteral("m2")), nullptr);
    node->abortMessageSend(QStringLiteral("m1"));
    // An ID that is not queued is simply passed over.
    node->abortMessageSend(QStringLiteral("m2"));
    ASSERT_EQ(client->finished.size(), 1u);
    EXPECT_EQ(client->finished.front().destination, "Ben");
    EXPECT_EQ(queued(), QStringList{"Cal"});
}

TEST_F(TQnodeSendingTest, GoodByesAndDeletionsGoToAvailableUsersButTheOwnOne) {
    make();
    context.machine->addAddress("127.0.1.20", "255.255.255.0");
    see(QStringLiteral("Ben"), QStringLiteral("127.0.1.30"));
    see(QStringLiteral("Cal"), QStringLiteral("127.0.2.7"));
    directory().addTCPIP(QStringLiteral("Dan"), QStringLiteral("127.0.2.8"), false, QString(),
                         QString(), QString(), true);

    node->sendGoodBye(true);
    EXPECT_EQ(queued(), QStringList{"Cal"}) << "Ben hears the UDP bye";
    node->clearSendQueue(0);
    node->sendGoodBye(false);
    EXPECT_EQ(queued(), (QStringList{"Ben", "Cal"}));
    node->clearSendQueue(0);
    // Deletions go to both Ben and Cal, whatever their subnet, and the deleted name need not be in
    // the directory.
    node->sendDeleteName(QStringLiteral("Eve"));
    EXPECT_EQ(queued(), (QStringList{"Ben", "Cal"}));
}

TEST_F(TQnodeSendingTest, TheEngineMessageHoldsItsKeysInOrderAndBundlesOnlyGivenFiles) {
    make();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    see(QStringLiteral("Mia"), QStringLiteral("127.0.0.3"), QStringLiteral("MacOS X"));
    const QStringList names{"Ben", "Cal"};
    FakeAttacher empty{QStringList()};
    // No attacher and an attacher without files must give the same message: no attachment keys and
    // no call to bundle.
    for (TQattacher* attacher :
         {static_cast<TQattacher*>(nullptr), static_cast<TQattacher*>(&empty)}) {
        const auto message =
            node->makeIDMessage(QStringLiteral("m7"), names, QStringLiteral("text"), attacher);
        EXPECT_EQ(message->order(), (QStringList{"plat", "vers", "fromFlags", "from", "type",
                                                 "date", "to", "id", "text"}));
        EXPECT_EQ(message->getTo(), "Ben;Cal");
        EXPECT_EQ(message->get("type").toText(), "msg");
        EXPECT_EQ(message->get("date").toNumber(), double(context.fakeClock.utcSeconds()));
    }
    EXPECT_TRUE(empty.asked.isEmpty());

    // "mac" finds "MacOS X" without regard to case. Names that the directory does not hold, here
    // "Nobody", are left out.
    EXPECT_EQ(node->getPlatformDests(QStringLiteral("mac"), {"Ben", "Nobody", "Mia"}), "Mia");
    EXPECT_EQ(node->getPlatformDests(QStringLiteral("mac"), names), "");
    FakeAttacher two{{"a.txt", "b.txt"}};
    auto message = node->makeIDMessage(QStringLiteral("m8"), names, QString(), &two);
    EXPECT_EQ(message->get("attachmentNames").toText(), "a.txt, b.txt");
    // A single Mac user among the recipients changes the kind from "none" to "macbin" for the
    // whole message, since one bundle serves all of them.
    message = node->makeIDMessage(QStringLiteral("m9"), {"Ben", "Mia"}, QString(), &two);
    EXPECT_EQ(two.asked,
              (QStringList{path("attachments") + " z none", path("attachments") + " z macbin"}));
}

} // namespace
} // namespace pax

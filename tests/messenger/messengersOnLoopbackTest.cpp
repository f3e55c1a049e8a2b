/*
 * Runs complete messengers against each other on loopback addresses, each with its own folder, to
 * follow mail that cannot be delivered at once. One message waits in the stores through a restart
 * and leaves when its recipient pings. The other goes to an address where nobody listens and, once
 * its period has passed, returns to its writer as a received message. Network events are awaited
 * with eventually, while the delivery period is passed by moving the fake clock and calling tick.
 */
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQexpirationQueue.h"
#include "messenger/TQmessenger.h"
#include "messenger/VKfHash.h"
#include "messenger/messengerLayer.h"
#include "net/NX5listener.h"
#include "net/TQconnQueue.h"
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

// The relaying layer sends pending mail to a user who comes on-line; this stands in for it.
class OnLineMessenger : public TQmessenger {
public:
    OnLineMessenger(const QString& dataFolder, TQnode& node, TQmessengerClient* client)
        : TQmessenger(dataFolder, node, client) {}
    void destinationStatusChanged(const QString& name, const QString& status) override {
        // The base class handles the change first, so the new status is in place before pending
        // mail is queued for that user.
        TQmessenger::destinationStatusChanged(name, status);
        if (status == QLatin1String("1")) {
            queuePendingMessages(name);
        }
    }
};

// A user's node, listening side and messenger on one loopback address and folder.
class MessengerNode : public testing::ListeningNode {
public:
    MessengerNode(const QString& name, const QString& address, quint16 port, const QString& folder)
        : ListeningNode(name, address, port, folder) {
        // The messenger is created in the body because it needs the node made by the base class
        // and the client member below.
        messenger = TQmessenger::create<OnLineMessenger>(
            QDir(folder).filePath(QStringLiteral("data")), *node, &messengerClient);
    }
    // Lets go of the messenger while the base class still holds the node that it works on.
    ~MessengerNode() override { messenger.reset(); }

    qsizetype stored() const { return messenger->messageStore().len(); }

    testing::RecordingMessengerClient messengerClient;
    std::shared_ptr<TQmessenger> messenger;
};

class MessengersOnLoopbackTest : public ::testing::Test {
protected:
    MessengersOnLoopbackTest() { net.restart(initializeMessengerLayer); }

    // The host number is the last part of the 127.0.0.x address. The folder is named after the
    // user, so starting the same name again finds the data of the earlier run.
    std::unique_ptr<MessengerNode> startNode(const QString& name, int host) {
        auto made = std::make_unique<MessengerNode>(name, QStringLiteral("127.0.0.%1").arg(host),
                                                    port, QDir(folder.path()).filePath(name));
        EXPECT_TRUE(made->isListening());
        return made;
    }

    testing::NetLogCapture net;
    RecordingReportHost reports;
    QTemporaryDir folder;
    // All nodes of a test share this port, since the addresses already tell them apart.
    quint16 port = testing::LoopbackNode::freePort();
};

TEST_F(MessengersOnLoopbackTest, MailForAnOffLineUserSurvivesARestartAndIsDeliveredOnce) {
    auto ann = startNode(QStringLiteral("Ann"), 1);
    // The false stores Bob as not on-line, which is why the send below leaves the queue empty.
    ann->node->destinationList()->addTCPIP(QStringLiteral("Bob"), QStringLiteral("127.0.0.2"),
                                           false, QString(), QString(), QString(), true);
    // Ann's node is about to be replaced, and its successor can know Bob only from what is on
    // disk.
    ann->node->destinationList()->save();
    ann->messenger->send(QStringLiteral("m1"), QStringLiteral("Back at two"), {"Bob"}, nullptr,
                         nullptr, nullptr, 0);
    EXPECT_TRUE(ann->node->sendQ()->isEmpty());

    // The old node has to go first. Assigning directly would construct the new one while the old
    // still held the address, the port and the folder.
    ann.reset();
    ann = startNode(QStringLiteral("Ann"), 1);
    const auto record =
        ann->messenger->envelopeStore().get(QStringLiteral("m1")).objectAs<TQenvelopeDelivery>();
    ASSERT_NE(record, nullptr) << "the stores reload";
    EXPECT_EQ(record->stateOf(QStringLiteral("Bob")), TQenvelopeDelivery::pending);
    EXPECT_EQ(ann->messenger->expirationQueue().entries().size(), 1);

    auto bob = startNode(QStringLiteral("Bob"), 2);
    bob->node->sendPing(QStringLiteral("127.0.0.1"), 0); // Ann sees Bob come on-line
    // The ping makes Ann's messenger report Bob as on-line, which queues the stored message; her
    // store is empty once it has been delivered.
    ASSERT_TRUE(eventually([&] { return ann->stored() == 0; }));
    EXPECT_TRUE(ann->messenger->expirationQueue().entries().isEmpty());

    // Both ways of queuing are tried again when nothing is pending. Waiting for both queues to
    // empty gives a second copy time to arrive before the messages are counted.
    ann->messenger->queuePendingMessages(QStringLiteral("Bob"));
    ann->messenger->reQueueMessages();
    EXPECT_TRUE(
        eventually([&] { return ann->node->sendQ()->isEmpty() && bob->node->sendQ()->isEmpty(); }));
    ASSERT_EQ(bob->messengerClient.received.size(), 1u);
    EXPECT_EQ(bob->messengerClient.received.front()->get("text").toText(), "Back at two");
    EXPECT_EQ(bob->messengerClient.received.front()->get("orig").toText(), "Ann");
    EXPECT_EQ(bob->stored(), 1);
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

TEST_F(MessengersOnLoopbackTest, MailNobodyAnswersComesBackToItsWriterAsReceivedMail) {
    auto ann = startNode(QStringLiteral("Ann"), 1);
    // Zed is stored as on-line although no node runs at his address, so a delivery is really
    // attempted and fails.
    ann->node->destinationList()->addTCPIP(QStringLiteral("Zed"), QStringLiteral("127.0.0.3"), true,
                                           QString(), QString(), QString(), true);
    auto extras = std::make_shared<Dictionary>();
    extras->setValue(QStringLiteral("VKtype"), QStringLiteral("mail"));
    ann->messenger->sendAsync(QStringLiteral("m1"), QStringLiteral("Lunch?"), {"Zed"}, nullptr,
                              nullptr, extras, 0);
    EXPECT_FALSE(ann->messenger->messageStore().defined(QStringLiteral("m1")))
        << "sent on the next turn of the loop";
    ASSERT_TRUE(eventually([&] {
        const auto record = ann->messenger->envelopeStore()
                                .get(QStringLiteral("m1"))
                                .objectAs<TQenvelopeDelivery>();
        // The empty queue shows that no attempt is still under way, so pending here means that the
        // message is waiting again and not on its way.
        return record && ann->node->sendQ()->isEmpty() &&
               record->stateOf(QStringLiteral("Zed")) == TQenvelopeDelivery::pending;
    })) << "nobody listens at Zed's address";

    // The period is 259200 s, or three days; one second more puts the message past it.
    ann->context.fakeClock.advanceSeconds(259200 + 1);
    ann->messenger->expirationQueue().tick();
    ASSERT_TRUE(eventually([&] { return ann->messengerClient.received.size() == 1; }));
    const auto bounce = ann->messengerClient.received.front();
    EXPECT_EQ(bounce->get("VKtype").toText(), "ret");
    EXPECT_EQ(bounce->get("idorig").toText(), "m1");
    // Lines in the text are separated by carriage returns. The reason comes first and the writer's
    // own words close the message.
    EXPECT_TRUE(bounce->get("text").toText().startsWith(
        "Delivery Failed\rMessage to Zed returned: Delivery period expired\r"));
    EXPECT_TRUE(bounce->get("text").toText().endsWith("Lunch?"));
    ASSERT_TRUE(eventually([&] {
        return !ann->messenger->messageStore().defined(QStringLiteral("m1"));
    })) << "the delivered bounce is deleted; the received copy stays";
    EXPECT_EQ(ann->stored(), 1);
    EXPECT_TRUE(reports.shownReports.isEmpty());
}

} // namespace
} // namespace pax

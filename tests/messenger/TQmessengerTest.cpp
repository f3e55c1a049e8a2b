/*
 * Drives a messenger through a fixture and checks what it stores, what it asks the node to send
 * and what it tells the client. A test calls start(), files mail with send(), then plays the
 * network by passing results to TQsenderClientFinished by hand, where an empty text means
 * accepted. Each recipient moves between pending, inProgress and delivered. The state is looked at
 * twice: record() shows the messenger's copy in memory and onDiskRecord() the file, which may lag
 * behind until recordsWritten() has run.
 */
#include "core/Dictionary.h"
#include "net/TQencryptionStandard.h"
#include "storage/fHashNames.h"
#include "tests/messenger/MessengerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pax {
namespace {

using TestBase = testing::MessengerFixture;
using State = TQenvelopeDelivery::DeliveryState;

// The result text of a connect that failed. The tests expect no back-off after it (waitOf gives
// 0), whereas other failure texts, such as "refused", start a wait of 60.
const QString kUnreachable = QStringLiteral("unable to establish TCP/IP connection");

class TQmessengerTest : public TestBase {};

// Leaves four kinds of mail behind for the second start(): one half delivered, one held by a
// delay, one finished but kept, and one whose envelope can't be read.
TEST_F(TQmessengerTest, StartUpResumesUndeliveredMailInMemoryAndSendsNothing) {
    start();
    send(QStringLiteral("open"), {"Ben", "Cal"});
    // Cal's acceptance makes the record a mixed one, so the restart has to treat two recipients of
    // the same message differently.
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("open"), QStringLiteral("Cal"), "");
    Dictionary held;
    held.setValue(QStringLiteral("Mdelay"), double(now() + 500));
    send(QStringLiteral("held"), {"Ben"}, 0, &held);
    // Folder 3 keeps the message after its last acceptance; with 0 it would be deleted and there
    // would be no finished record for the restart to meet.
    send(QStringLiteral("done"), {"Ben"}, 3);
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("done"), QStringLiteral("Ben"), "");
    // The message itself is stored in proper form and just its envelope file is garbage, so the
    // restart has something to set aside.
    const auto unreadable = std::make_shared<TQmessage>();
    unreadable->set(QStringLiteral("id"), QStringLiteral("bad"));
    messenger->messageStore().set(QStringLiteral("bad"), TQmessenger::storedValue(*unreadable));
    QFile garbage(QDir(dataFolder()).filePath(QStringLiteral("envelopes/bad")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not an envelope\r\n");
    garbage.close();
    // Cal's result is still held back in memory, so it has to be written before the file is read.
    // That write takes Ben's in-progress mark along, which is the state the restart must turn back
    // into pending, as his connection does not outlive the messenger.
    ASSERT_TRUE(recordsWritten());
    ASSERT_EQ(onDiskRecord("open")->stateOf("Ben"), State::inProgress);

    client.calls.clear();
    start();
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_TRUE(client.calls.isEmpty());
    EXPECT_EQ(record("open")->stateOf("Ben"), State::pending);
    EXPECT_EQ(record("open")->stateOf("Cal"), State::delivered);
    // The open message expires 259200 after the send, the same term a message without a delay gets
    // elsewhere in these tests.
    EXPECT_EQ(expiry(), QStringList({QStringLiteral("held@%1/1").arg(now() + 500),
                                     QStringLiteral("open@%1/0").arg(now() + 259200)}))
        << "a held message at its delay, a finished one not at all";
    EXPECT_FALSE(messenger->envelopeStore().store()->defined(QStringLiteral("bad")));
    EXPECT_FALSE(messenger->messageStore().defined(QStringLiteral("bad")));
    EXPECT_TRUE(QFile::exists(QDir(messenger->rebuiltItemsFolder()).filePath("bad")))
        << "the message of an unreadable envelope is set aside, not deleted";
}

TEST_F(TQmessengerTest, TheFactoryMakesTheTwoEnvelopeTypes) {
    start();
    EXPECT_EQ(messenger->serializableFactoryNew(QStringLiteral("TQen"))->type(), "TQen");
    EXPECT_EQ(messenger->serializableFactoryNew(QStringLiteral("TQed"))->type(), "TQed");
    // The whole tag has to match: "TQe" is the start of both known tags and still yields null, so
    // callers must expect a null result.
    for (const char* tag : {"", "TQme", "TQe"}) {
        EXPECT_EQ(messenger->serializableFactoryNew(QString::fromUtf8(tag)), nullptr) << tag;
    }
}

// Dan is not available in the fixture, so he is filed as a recipient but left pending while Ben
// and Cal get connections.
TEST_F(TQmessengerTest, ASendStoresTheMessageAndHandsTheAvailableNamesToTheNodeInOneCall) {
    start();
    net.setLevel(4);
    Dictionary extras;
    // An orig supplied by the caller must not reach the recipients: the stored message is checked
    // below to carry "Oli" instead.
    extras.setValue(QStringLiteral("orig"), QStringLiteral("Mallory"));
    extras.setValue(QStringLiteral("VKtype"), QStringLiteral("mail"));
    send(QStringLiteral("m1"), {"Ben", "Dan", "Cal"}, 0, &extras);

    EXPECT_EQ(queued(), QStringList({"m1>Ben", "m1>Cal"}));
    const auto stored = record("m1");
    EXPECT_EQ(stored->stateOf("Ben"), State::inProgress);
    EXPECT_EQ(stored->stateOf("Cal"), State::inProgress);
    EXPECT_EQ(stored->stateOf("Dan"), State::pending);
    EXPECT_EQ(stored->status, "10");
    EXPECT_EQ(onDiskRecord("m1")->stateOf("Ben"), State::pending)
        << "in-progress marks live in memory until the next result";
    const auto message = messenger->messageStore().getM(QStringLiteral("m1"));
    EXPECT_EQ(message->get("orig").toText(), "Oli");
    // The replaced orig still stands directly before VKtype, the order in which the extras listed
    // them.
    EXPECT_EQ(message->order().indexOf("orig"), message->order().indexOf("VKtype") - 1);
    // The number is the folder. The client is told to drop the entry from folder 2 before it is
    // added there, so the order of the two calls matters.
    EXPECT_EQ(client.calls, QStringList({"deleted m1 2", "added m1 2"}));
    EXPECT_TRUE(net.text().contains(u'\t' + QStringLiteral("Message to Ben;Dan;Cal queued\r")));
    EXPECT_FALSE(net.hasAnyFrom(QStringLiteral("TQmessenger")));
    EXPECT_EQ(expiry(), QStringList{QStringLiteral("m1@%1/0").arg(now() + 259200)});

    // Reusing m1 while it is still stored must not overwrite its record; the second message gets
    // the id m1-2.
    send(QStringLiteral("m1"), {"Ben"});
    EXPECT_TRUE(messenger->messageStore().defined(QStringLiteral("m1-2")))
        << "an id in use is not filed over";
    client.calls.clear();
    // Without recipients nothing is filed as far as the client can tell: it gets no call.
    send(QStringLiteral("none"), {});
    EXPECT_TRUE(client.calls.isEmpty());
}

// A fan-out's results are held back and written to its record together; until then the file
// holds the record as it was written last, whole (after a crash those recipients are sent the
// message again, and take it as a repeat). The deletion that ends the message is not undone.
TEST_F(TQmessengerTest, TheResultsOfAFanOutReachItsRecordInOneWrite) {
    // Counts the writes. It goes into the context before start(), so that the messenger is built
    // with it.
    const auto disk = std::make_shared<FaultInjectingFiles>();
    context.storeFiles = disk;
    start();
    QStringList names{"Ben", "Cal"};
    for (int i = 0; i < 8; ++i) {
        names.append(QStringLiteral("User %1").arg(i));
        add(names.last(), QString(), true);
    }
    send(QStringLiteral("m1"), names);
    // Filing the message writes too, so the count starts again here and covers the results alone.
    disk->writes = 0;

    // Ben is left out, so nine of the ten recipients report: eight accept and Cal fails. That
    // leaves Ben and Cal undelivered in the record written later.
    for (const QString& name : names.mid(1)) {
        messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), name,
                                          name == QLatin1String("Cal") ? kUnreachable : "");
    }
    EXPECT_EQ(disk->writes, 0);
    const auto before = onDiskRecord(QStringLiteral("m1"));
    ASSERT_NE(before, nullptr);
    // The file still lists the ten names as undelivered, although eight have accepted by now.
    EXPECT_EQ(before->getUndeliveredList().len(), names.size());
    ASSERT_TRUE(recordsWritten());
    EXPECT_EQ(disk->writes, 1);
    const auto after = onDiskRecord(QStringLiteral("m1"));
    EXPECT_EQ(after->getUndeliveredListAsString(), "Ben, Cal");
    EXPECT_TRUE(after->delivery.get("Cal").toText().contains(kUnreachable));

    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Cal"), "");
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Ben"), "");
    EXPECT_FALSE(messenger->messageStore().defined(QStringLiteral("m1")));
    // Deleting the record also has to drop its held-back write. Otherwise a later write would
    // bring the file of a finished message back.
    EXPECT_FALSE(messenger->envelopeStore().hasUnwritten());
    start(); // the ended messenger writes what it held back: nothing here
    EXPECT_FALSE(messenger->envelopeStore().store()->defined(QStringLiteral("m1")));
}

// A message needs both its own file and its envelope. Whichever of the two fails, neither store
// may keep the other half, or a restart would find a message without a record or the reverse.
TEST_F(TQmessengerTest, AMessageThatCannotBeStoredIsNeitherSentNorKeptAndTheClientIsTold) {
    const auto disk = std::make_shared<FaultInjectingFiles>();
    context.storeFiles = disk;
    start();
    net.setLevel(3);
    for (const QString& full : {QStringLiteral("messages"), QStringLiteral("envelopes")}) {
        SCOPED_TRACE(full.toStdString());
        // Simulates a full disk for one store at a time, picked by the name of the folder the file
        // lies in.
        disk->fullAt = [full](const QString& path) {
            return QFileInfo(path).dir().dirName() == full;
        };
        const QString id = QStringLiteral("out-") + full;
        client.calls.clear();
        send(id, {"Ben", "Cal"});
        EXPECT_TRUE(queued().isEmpty());
        EXPECT_TRUE(expiry().isEmpty());
        EXPECT_EQ(messenger->messageStore().len(), 0);
        EXPECT_EQ(messenger->envelopeStore().len(), 0);
        EXPECT_TRUE(messenger->envelopeStore().get(id).isNil());
        // The single call matters as well: the client must not see an "added" for a message that
        // was then given up.
        EXPECT_EQ(client.calls, QStringList({"not stored " + id}));
        EXPECT_TRUE(net.has(QStringLiteral("TQmessenger"),
                            QStringLiteral("Message %1 to Ben;Cal could not be stored and was not "
                                           "sent")
                                .arg(id)))
            << net.text().toStdString();
    }
    // Lifts the fault without a restart, to show that the failed sends left the messenger able to
    // store and send.
    disk->fullAt = {};
    send(QStringLiteral("later"), {"Ben"});
    EXPECT_EQ(queued(), QStringList({"later>Ben"}));
}

TEST_F(TQmessengerTest, ADelayHoldsTheMessageAndAPastOneIsDropped) {
    start();
    Dictionary later, past;
    later.setValue(QStringLiteral("Mdelay"), double(now() + 600));
    // A delay that lies before the present counts as none: the record gets delay 0 and status 10,
    // as an ordinary send does, where a held message has status 13.
    past.setValue(QStringLiteral("Mdelay"), -5.0);
    send(QStringLiteral("later"), {"Ben"}, 0, &later);
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(record("later")->status, "13");
    EXPECT_EQ(record("later")->stateOf("Ben"), State::pending);

    send(QStringLiteral("past"), {"Ben"}, 0, &past);
    EXPECT_EQ(queued(), QStringList{"past>Ben"});
    const auto reread = onDiskRecord("past");
    ASSERT_NE(reread, nullptr) << "the record stays readable";
    EXPECT_EQ(reread->status, "10");
    EXPECT_EQ(reread->delay, 0);
}

// One choice of folder for sent mail, with what the last acceptance must then do.
struct FinishCase {
    // 0 deletes the message once it is delivered, 2 leaves it in the folder it is already in, and
    // another number, here 3, moves it there.
    qint32 folderAfterSend;
    // What the client is told by the last acceptance alone, in order. In a move the message is
    // added to the new folder before it is deleted from the old one.
    QStringList calls;
    bool messageKept;
};

class LastAcceptanceTest : public TestBase, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(LastAcceptanceTest, TheLastAcceptanceFinishesTheMessage) {
    start();
    send(QStringLiteral("m1"), {"Ben", "Cal"}, GetParam().folderAfterSend);
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Cal"), "");
    // Drops the calls made by the send and by Cal's acceptance, so the comparison covers the last
    // one.
    client.calls.clear();
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Ben"), "");

    EXPECT_EQ(client.calls, GetParam().calls);
    EXPECT_TRUE(expiry().isEmpty());
    EXPECT_EQ(messenger->messageStore().defined(QStringLiteral("m1")), GetParam().messageKept);
    // Read without recordsWritten(): unlike the results before it, the one that finishes a message
    // has to be on disk at once.
    const auto kept = onDiskRecord(QStringLiteral("m1"));
    if (GetParam().messageKept) {
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->status, "11");
        EXPECT_EQ(kept->folderID, GetParam().folderAfterSend);
        EXPECT_TRUE(kept->delivery.get("Ben").toText().startsWith("Delivered to Ben on "));
    } else {
        EXPECT_EQ(kept, nullptr);
    }

    client.calls.clear();
    // The repeat meets a deleted record in the first case and a finished one in the others; both
    // have to be left alone.
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Ben"), "");
    EXPECT_TRUE(client.calls.isEmpty()) << "a second acceptance changes nothing the client sees";
}

INSTANTIATE_TEST_SUITE_P(
    AfterSend, LastAcceptanceTest,
    ::testing::Values(FinishCase{0, {"changed m1 11", "deleted m1 2"}, false},
                      FinishCase{3, {"changed m1 11", "added m1 3", "deleted m1 2"}, true},
                      FinishCase{2, {"changed m1 11"}, true}));

// Ben is marked unavailable before the report, so re-queued here means pending again and shown
// anew to the client, not a second connection.
TEST_F(TQmessengerTest, AFailedConnectLeavesTheUserPendingAndRequeuesWithoutAConnection) {
    start();
    net.setLevel(5);
    send(QStringLiteral("m1"), {"Ben"});
    client.calls.clear();
    directory().setUnavailable(QStringLiteral("Ben")); // as the broken connection does
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Ben"),
                                      kUnreachable);

    EXPECT_EQ(record("m1")->stateOf("Ben"), State::pending);
    ASSERT_TRUE(recordsWritten());
    EXPECT_TRUE(onDiskRecord("m1")->delivery.get("Ben").toText().contains(kUnreachable));
    EXPECT_TRUE(net.text().contains(
        QStringLiteral("\tDelivery to Ben failed (unable to establish TCP/IP connection)\r")));
    EXPECT_TRUE(net.text().contains(QStringLiteral("\tMessage to Ben re-queued\r")));
    EXPECT_EQ(client.calls, QStringList({"deleted m1 2", "added m1 2"}));
    EXPECT_EQ(queued(), QStringList{"m1>Ben"}) << "only the first connection";
    // A failed connect is not a refusal, so Ben can be sent to as soon as he is seen again.
    EXPECT_EQ(messenger->refusals().waitOf("m1", "Ben"), 0);

    // A report may arrive for a message that no longer has a record; it must pass without effect.
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("gone"), QStringLiteral("Ben"), "");
    const auto received = std::make_shared<TQenvelope>(QStringLiteral("r1"), QStringLiteral("Ben"),
                                                       1, QString(), 1, false);
    messenger->envelopeStore().set(QStringLiteral("r1"), Variant(received));
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("r1"), QStringLiteral("Ben"), "");
    EXPECT_EQ(onDisk("r1")->status, received->status) << "a report on received mail is ignored";
}

TEST_F(TQmessengerTest, ARefusedRecipientIsRetriedAfterABackOffOrWhenSeenOnLine) {
    start();
    send(QStringLiteral("m1"), {"Ben"});
    node->isMessageInSendQueue(QStringLiteral("m1"))->abort(); // sent again at once, as before
    ASSERT_EQ(queued(), QStringList{"m1>Ben"});
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Ben"),
                                      QStringLiteral("encryption\tfailed"));
    EXPECT_EQ(record("m1")->stateOf("Ben"), State::pending);
    EXPECT_EQ(queued(), QStringList{"m1>Ben"}) << "no new connection at once";
    EXPECT_EQ(messenger->refusals().waitOf("m1", "Ben"), 60);

    // The wait is 60, so 59 is too early, and two more make 61, when the message goes out a second
    // time.
    context.fakeClock.advanceSeconds(59);
    messenger->retryRefusedSends();
    EXPECT_EQ(queued().size(), 1);
    context.fakeClock.advanceSeconds(2);
    messenger->retryRefusedSends();
    EXPECT_EQ(queued().size(), 2);
    EXPECT_EQ(record("m1")->stateOf("Ben"), State::inProgress);

    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Ben"),
                                      QStringLiteral("refused"));
    // The second refusal doubles the wait from 60 to 120.
    EXPECT_EQ(messenger->refusals().waitOf("m1", "Ben"), 120);
    // Doubling on from 120 would give 240, 480 and then 960, so the further refusals show that the
    // wait stops growing at 900.
    for (int i = 0; i < 6; ++i) {
        messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Ben"),
                                          QStringLiteral("refused"));
    }
    EXPECT_EQ(messenger->refusals().waitOf("m1", "Ben"), 900);
    // Being seen on-line overrides the wait of 900 that has only just begun.
    messenger->queuePendingMessages(QStringLiteral("Ben"));
    EXPECT_EQ(queued().size(), 3) << "seen on-line: sent at once";
}

TEST_F(TQmessengerTest, PendingMailGoesToAUserWhoComesOnLineUnlessInProgressOrHeld) {
    start();
    // Ben has to be unavailable for this send, or the message would go out at once instead of
    // staying pending.
    directory().setUnavailable(QStringLiteral("Ben"));
    send(QStringLiteral("waiting"), {"Ben"});
    Dictionary held;
    held.setValue(QStringLiteral("Mdelay"), double(now() + 600));
    send(QStringLiteral("held"), {"Ben"}, 0, &held);
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    send(QStringLiteral("busy"), {"Ben"});
    ASSERT_EQ(queued(), QStringList{"busy>Ben"});

    // Of the three messages just "waiting" is added: "busy" already has a connection and a second
    // would send it twice, and "held" has not reached its delay.
    messenger->queuePendingMessages(QStringLiteral("Ben"));
    EXPECT_EQ(queued(), QStringList({"busy>Ben", "waiting>Ben"}));
}

// The in-progress mark has to follow the connections the node really opened, not the names handed
// to it. A wrongly marked Dan would be passed over when he comes on-line, as mail in progress is.
TEST_F(TQmessengerTest, NamesTheNodeOpenedNoConnectionForStayPending) {
    start();
    see(QStringLiteral("Dan"), QString()); // available, without an address
    send(QStringLiteral("m1"), {"Dan", "Ben"});
    EXPECT_EQ(queued(), QStringList{"m1>Ben"});
    EXPECT_EQ(record("m1")->stateOf("Dan"), State::pending);
}

// Aborting a single connection makes the messenger send again at once; aborting the whole message
// must not, so both recipients end up pending with nothing queued.
TEST_F(TQmessengerTest, AbortingASendAbortsEveryConnectionAndRequeuesNothing) {
    start();
    send(QStringLiteral("m1"), {"Ben", "Cal"});
    messenger->abortMessageSend(QStringLiteral("m1"));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(record("m1")->stateOf("Ben"), State::pending);
    EXPECT_EQ(record("m1")->stateOf("Cal"), State::pending);
    EXPECT_EQ(expiry().size(), 1) << "a message that stays still expires";
}

} // namespace
} // namespace pax

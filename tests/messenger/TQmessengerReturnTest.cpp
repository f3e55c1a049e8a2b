/*
 * Checks how the messenger gets rid of mail: by giving up on delivery, deleting on request,
 * cleaning up by age and emptying a folder. The tests send to recipients marked unavailable, so
 * deliveries stay pending, and then compare the calls the client received with what the message
 * store, the envelope store and the expiry list still hold. Since client.calls accumulates, it is
 * cleared before a step whose exact calls are compared. Times come from the fake clock, which
 * makes dates and expiry entries exact to the second.
 */
#include "core/Dictionary.h"
#include "tests/messenger/MessengerFixture.h"

namespace pax {
namespace {

using testing::MessengerFixture;
using State = TQenvelopeDelivery::DeliveryState;

class TQmessengerReturnTest : public MessengerFixture {
protected:
    // Neither recipient can be reached, so a message to them is still undelivered when a test
    // returns or deletes it, unless the test itself reports TQsenderClientFinished for a
    // recipient.
    TQmessengerReturnTest() {
        start();
        directory().setUnavailable(QStringLiteral("Ben"));
        directory().setUnavailable(QStringLiteral("Cal"));
    }
    void sendOfType(const QString& id, const QString& type, const QStringList& to) {
        Dictionary extras;
        extras.setValue(QStringLiteral("VKtype"), type);
        send(id, to, 0, &extras);
    }
};

// One message type and its fate when delivery is given up. If bounced, a message of type ret takes
// over the same id; if not, the message, its envelope and its expiry entry all go.
struct ReturnCase {
    const char* type;
    bool bounced;
    const char* logLine; // at level 3 from "TQmessenger", or ""
};

class GivingUpTest : public TQmessengerReturnTest,
                     public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(GivingUpTest, MailAndAlertsBounceToTheirWriterOtherTypesAreDeleted) {
    const QString type = QString::fromUtf8(GetParam().type);
    sendOfType(QStringLiteral("m1"), type, {"Ben", "Cal"});
    // Cal has his copy now, so only Ben is pending, and the bounce text below names Ben alone.
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Cal"), "");
    // Separates the time of the bounce from the time of sending; without it the date check could
    // not tell a new date from a kept one.
    context.fakeClock.advanceSeconds(100);
    client.calls.clear();
    messenger->returnMessageToSender(QStringLiteral("m1"),
                                     QStringLiteral("Delivery period expired"));

    const auto message = messenger->messageStore().getM(QStringLiteral("m1"));
    if (GetParam().bounced) {
        // The bounce reuses the id m1, so the client sees the original go before a message with
        // the same id is added to folder 2.
        EXPECT_EQ(client.calls, QStringList({"deleted m1 2", "deleted m1 2", "added m1 2"}));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->get("VKtype").toText(), "ret");
        EXPECT_EQ(message->get("to").toText(), "Oli");
        EXPECT_EQ(message->get("orig").toText(), "Oli");
        EXPECT_EQ(message->get("from").toText(), "Oli");
        EXPECT_EQ(message->get("date").toNumber(), double(now()));
        EXPECT_EQ(message->get("text").toText(),
                  "Delivery Failed\rMessage to Ben returned: Delivery period expired\r"
                  "Original message:\rSubject: hello\rbody");
        const auto bounce = record(QStringLiteral("m1"));
        EXPECT_EQ(bounce->folderAfterSend, 0);
        EXPECT_EQ(bounce->subject, "Delivery Failed");
        EXPECT_EQ(bounce->stateOf("Oli"), State::inProgress) << "the own node is available";
        // The bounce gets a fresh period of 259200 seconds, three days, counted from the moment of
        // the return and not from the first sending 100 seconds earlier.
        EXPECT_EQ(expiry(), QStringList{QStringLiteral("m1@%1/0").arg(now() + 259200)});
    } else {
        EXPECT_EQ(client.calls, QStringList{"deleted m1 2"});
        EXPECT_EQ(message, nullptr);
        EXPECT_FALSE(messenger->envelopeStore().store()->defined(QStringLiteral("m1")));
        EXPECT_TRUE(expiry().isEmpty());
    }
    // A row without a log line also demands that nothing was logged from TQmessenger.
    EXPECT_EQ(net.hasAnyFrom(QStringLiteral("TQmessenger")), *GetParam().logLine != 0);
    if (*GetParam().logLine) {
        EXPECT_TRUE(net.has(QStringLiteral("TQmessenger"), QString::fromUtf8(GetParam().logLine)));
    }
}

// The line for a ret names Ben;Cal although Cal's delivery had finished: it gives the whole
// recipient list, unlike the bounce text, which gives only those still pending.
INSTANTIATE_TEST_SUITE_P(
    Types, GivingUpTest,
    ::testing::Values(ReturnCase{"mail", true, ""}, ReturnCase{"alert", true, ""},
                      ReturnCase{"ctrl", false, ""},
                      ReturnCase{"ret", false,
                                 "A message that was waiting to be returned to Ben;Cal has "
                                 "timed out and is being deleted"}));

// The first return turns the mail into a ret addressed to Oli. The second finds that type and
// deletes it, which keeps an undeliverable bounce from circling forever; the log therefore names
// Oli, not Ben.
TEST_F(TQmessengerReturnTest, ABounceThatIsGivenUpIsDeletedNotBouncedAgain) {
    sendOfType(QStringLiteral("m1"), QStringLiteral("mail"), {"Ben"});
    messenger->returnMessageToSender(QStringLiteral("m1"), QStringLiteral("gone"));
    messenger->returnMessageToSender(QStringLiteral("m1"), QStringLiteral("gone"));
    EXPECT_FALSE(messenger->messageStore().defined(QStringLiteral("m1")));
    EXPECT_TRUE(net.has(QStringLiteral("TQmessenger"),
                        QStringLiteral("A message that was waiting to be returned to Oli has "
                                       "timed out and is being deleted")));

    // An id that no store knows is no error, and the client is still told of a deletion in folder
    // 2.
    client.calls.clear();
    messenger->returnMessageToSender(QStringLiteral("nothing"), QStringLiteral("gone"));
    EXPECT_EQ(client.calls, QStringList{"deleted nothing 2"});
}

// Of the three messages only "mail" is both of a bouncing type and still pending. "ctrl" has the
// wrong type and "done" has no recipient left to fail, so a single expiry entry remains.
TEST_F(TQmessengerReturnTest, DeletingWithReturnBouncesOnlyPendingMail) {
    sendOfType(QStringLiteral("mail"), QStringLiteral("mail"), {"Ben"});
    sendOfType(QStringLiteral("ctrl"), QStringLiteral("ctrl"), {"Ben"});
    sendOfType(QStringLiteral("done"), QStringLiteral("mail"), {"Ben"});
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("done"), QStringLiteral("Ben"), "");
    messenger->deleteMessages({"mail", "ctrl", "done"}, true, QStringLiteral("deleted"));

    EXPECT_EQ(messenger->messageStore().getM(QStringLiteral("mail"))->get("VKtype").toText(),
              "ret");
    EXPECT_FALSE(messenger->messageStore().defined(QStringLiteral("ctrl")));
    EXPECT_FALSE(messenger->envelopeStore().store()->defined(QStringLiteral("ctrl")));
    EXPECT_EQ(expiry().size(), 1) << "the bounce alone";
}

TEST_F(TQmessengerReturnTest, CleanUpByAgeKeepsPendingMailAndMailAtTheCutoff) {
    const qint64 start = now();
    sendOfType(QStringLiteral("oldPending"), QStringLiteral("mail"), {"Ben"});
    // The clock moves on by 500 hours below, so a limit of 500 hours falls exactly on start. The
    // envelope dated start - 1 is too old, while the one dated start is kept because the
    // comparison is strict.
    const std::pair<const char*, qint64> finished[] = {
        {"oldDone", start - 1}, {"atCutoff", start}, {"recent", start + 10}};
    for (const auto& [id, date] : finished) {
        auto kept = std::make_shared<TQenvelopeDelivery>();
        kept->id = QString::fromUtf8(id);
        kept->folderID = 2;
        kept->setState(QStringLiteral("Ben"), State::delivered);
        kept->date = double(date);
        messenger->envelopeStore().set(kept->id, Variant(kept));
    }
    context.fakeClock.advanceSeconds(500 * 3600);

    // With a veto the client is asked about the envelope and nothing more happens: no deletion and
    // no folder update.
    client.veto = true;
    client.calls.clear();
    messenger->deleteMailOlderThan(500, 2);
    EXPECT_EQ(client.calls, QStringList{"cancel? oldDone"});
    EXPECT_TRUE(messenger->envelopeStore().store()->defined(QStringLiteral("oldDone")));

    client.veto = false;
    client.calls.clear();
    messenger->deleteMailOlderThan(500, 2);
    EXPECT_EQ(client.calls, QStringList({"cancel? oldDone", "deleted oldDone 2", "folder 2"}));
    client.calls.clear();
    // The remaining envelopes placed above lie in folder 2, so cleaning folder 1 finds nothing and
    // does not even report a folder change.
    messenger->deleteMailOlderThan(500, 1);
    EXPECT_TRUE(client.calls.isEmpty());
    for (const char* id : {"oldPending", "atCutoff", "recent"}) {
        EXPECT_TRUE(messenger->envelopeStore().store()->defined(QString::fromUtf8(id))) << id;
    }
}

TEST_F(TQmessengerReturnTest, FoldersAndStatusChanges) {
    sendOfType(QStringLiteral("out"), QStringLiteral("mail"), {"Ben"});
    // A received message, in contrast to "out", gives the status change something it may act on.
    const auto message =
        std::make_shared<TQmessage>(QStringLiteral("msg"), ben, "Oli", context.fakeClock);
    message->set(QStringLiteral("id"), QStringLiteral("in"));
    messenger->TQreceiverClientReceiveMessage(*message, QStringLiteral("msg"), false, false);

    client.calls.clear();
    messenger->setMessageStatus(QStringLiteral("out"), QStringLiteral("1"));
    messenger->setMessageStatus(QStringLiteral("unknown"), QStringLiteral("1"));
    messenger->setMessageStatus(QStringLiteral("in"), QStringLiteral("0"));
    EXPECT_TRUE(client.calls.isEmpty()) << "outgoing, unknown or unchanged";
    messenger->setMessageStatus(QStringLiteral("in"), QStringLiteral("1"));
    EXPECT_EQ(client.calls, QStringList({"changing in 0->1", "changed in 1"}));
    EXPECT_EQ(onDisk(QStringLiteral("in"))->status, "1");

    client.calls.clear();
    // Emptying the folder of sent mail also removes the expiry entry of "out"; the received
    // message is untouched.
    messenger->deleteFolder(2);
    EXPECT_EQ(client.calls, QStringList{"deleted out 2"});
    EXPECT_TRUE(expiry().isEmpty());
    // With folder -1 the message is deleted without telling the client, whereas a real folder
    // number produces a call even for an unknown id.
    messenger->deleteMessage_(QStringLiteral("in"), -1);
    messenger->deleteMessage_(QStringLiteral("none"), 1);
    EXPECT_EQ(client.calls, QStringList({"deleted out 2", "deleted none 1"}));
    EXPECT_EQ(messenger->messageStore().len(), 0);
}

} // namespace
} // namespace pax

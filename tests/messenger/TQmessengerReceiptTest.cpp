#include "tests/messenger/MessengerFixture.h"

namespace pax {
namespace {

using testing::MessengerFixture;

class TQmessengerReceiptTest : public MessengerFixture {
protected:
    TQmessengerReceiptTest() { start(); }

    // A message of Ben's as his messenger writes it.
    std::shared_ptr<TQmessage> fromBen(const QString& id, const QString& text = "hi") {
        auto message = std::make_shared<TQmessage>(QStringLiteral("msg"), ben,
                                                   QStringLiteral("Oli"), context.fakeClock);
        message->set(QStringLiteral("id"), id);
        message->set(QStringLiteral("text"), text);
        message->set(QStringLiteral("orig"), QStringLiteral("Ben"));
        return message;
    }
    QString receive(TQmessage& message) {
        return messenger->TQreceiverClientReceiveMessage(message, QStringLiteral("msg"), false,
                                                         true);
    }
    qsizetype storedCount() const { return messenger->messageStore().len(); }
};

TEST_F(TQmessengerReceiptTest, AMessageIsStoredAsReceivedMailWithWhatTheClientSetOnItsEnvelope) {
    client.onNewMessage = [](TQenvelope& envelope) { envelope.setFlag(QStringLiteral("t")); };
    const auto message = fromBen(QStringLiteral("b1"), QStringLiteral("In"));
    EXPECT_EQ(receive(*message), "");

    EXPECT_EQ(client.calls, QStringList({"new b1", "added b1 1"}));
    const auto stored = messenger->messageStore().getM(QStringLiteral("b1"));
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->defined(QStringLiteral("idorig")));
    const auto envelope = onDisk(QStringLiteral("b1"));
    EXPECT_TRUE(envelope->hasFlag(QStringLiteral("t")));
    EXPECT_EQ(envelope->who, "Ben");
    EXPECT_FALSE(envelope->sentByMe);
}

TEST_F(TQmessengerReceiptTest, AClashingIdIsReplacedFromTheMicrosecondClockAndACopyIsStoredOnce) {
    receive(*fromBen(QStringLiteral("b1")));
    context.fakeClock.advanceMicroseconds(777);
    const auto other = fromBen(QStringLiteral("b1"), QStringLiteral("another text"));
    other->set(QStringLiteral("date"), double(now() + 1));
    EXPECT_EQ(receive(*other), "");
    const auto renamed = messenger->messageStore().getM(QStringLiteral("777"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->get("idorig").toText(), "b1");
    EXPECT_EQ(renamed->order().last(), "idorig");
    EXPECT_EQ(messenger->messageStore().getM(QStringLiteral("b1"))->get("text").toText(), "hi");

    client.calls.clear();
    for (const auto& again : {fromBen(QStringLiteral("b1")), fromBen(QStringLiteral("B1"))}) {
        EXPECT_EQ(receive(*again), "") << "a resent copy is accepted";
    }
    auto replay = fromBen(QStringLiteral("b1"), QStringLiteral("another text"));
    replay->set(QStringLiteral("date"), double(now() + 1));
    receive(*replay);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_TRUE(client.calls.isEmpty());
}

TEST_F(TQmessengerReceiptTest, AnIdThatIsNotPlainIsReplaced) {
    const QString ids[] = {"",     ".",           "..",    "../etc",          "a/b",
                           "a\\b", "line\nbreak", "tab\t", QString(201, u'x')};
    qint64 micro = 0;
    for (const QString& id : ids) {
        context.fakeClock.advanceMicroseconds(1000);
        micro += 1000;
        receive(*fromBen(id, QStringLiteral("text ") + QString::number(micro)));
        const auto stored = messenger->messageStore().getM(QString::number(micro));
        ASSERT_NE(stored, nullptr) << id.toStdString();
        EXPECT_EQ(stored->get("idorig").toText(), id);
    }
    receive(*fromBen(QString(200, u'y')));
    EXPECT_TRUE(messenger->messageStore().defined(QString(200, u'y')));
}

} // namespace
} // namespace pax

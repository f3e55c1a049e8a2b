/*
 * Follows the messenger's two kinds of patience: waiting to send again to a recipient who was
 * busy, and pinging a user whom peers list as available though he is held unavailable here.
 * Failures are reported by calling the sender callback directly. Time moves by the fake clock
 * alone, and the tests then call retryRefusedSends or tick themselves, so each step of a back-off
 * can be checked at an exact second.
 */
#include "net/busyReply.h"
#include "tests/messenger/MessengerFixture.h"

namespace pax {
namespace {

using State = TQenvelopeDelivery::DeliveryState;

class BusyAndRevivalTest : public testing::MessengerFixture {
protected:
    // The pings waiting in the node's send queue for the address.
    qsizetype pingsTo(const QString& address) const {
        qsizetype pings = 0;
        for (const auto& connection : node->sendQ()->connections()) {
            // The static cast relies on the send queue holding nothing but TQsendConn objects.
            const auto send = std::static_pointer_cast<TQsendConn>(connection);
            pings += send->isPing() && send->conn()->getAddress() == address ? 1 : 0;
        }
        return pings;
    }
    void fail(const QString& id, const QString& name, const QString& error) {
        messenger->TQsenderClientFinished(nullptr, id, name, error);
    }
};

TEST_F(BusyAndRevivalTest, ABusyRecipientStaysAvailableAndIsSentToAgainWithinSeconds) {
    for (const QString& busy : {TQNclosedBeforeReply(), TQNrefusalResult(TQNbusyReply())}) {
        SCOPED_TRACE(busy.toStdString());
        start();
        // The id comes from the length of the error text, so the two texts must differ in length
        // for each pass to have its own record.
        const QString id = QStringLiteral("m-") + QString::number(busy.size());
        send(id, {"Ben"});
        fail(id, QStringLiteral("Ben"), busy);
        EXPECT_TRUE(directory().isAvailable(QStringLiteral("Ben")));
        EXPECT_EQ(record(id)->stateOf("Ben"), State::pending);
        EXPECT_EQ(messenger->refusals().waitOf(id, "Ben"), 2)
            << "seconds, not the refusal's minute";
        EXPECT_EQ(queued().count(id + QStringLiteral(">Ben")), 1) << "no new connection at once";

        context.fakeClock.advanceSeconds(2);
        messenger->retryRefusedSends();
        EXPECT_EQ(queued().count(id + QStringLiteral(">Ben")), 2);
        fail(id, QStringLiteral("Ben"), busy);
        EXPECT_EQ(messenger->refusals().waitOf(id, "Ben"), 4);
        // Five more failures are enough to reach the limit: doubling on from 4 would give 8, 16
        // and then 32, which is above 30.
        for (int i = 0; i < 5; ++i) {
            fail(id, QStringLiteral("Ben"), busy);
        }
        EXPECT_EQ(messenger->refusals().waitOf(id, "Ben"), 30) << "never longer than half a minute";
        node->clearSendQueue(0);
    }
}

TEST_F(BusyAndRevivalTest, AUserListedAvailableByPeersIsPingedAgainWithBackOffAndKeepsHisMail) {
    start();
    directory().setUnavailable(QStringLiteral("Ben")); // a failed delivery's doing
    send(QStringLiteral("m1"), {"Ben"});
    ASSERT_EQ(record(QStringLiteral("m1"))->stateOf("Ben"), State::pending);
    const QString at = entry(QStringLiteral("Ben"))->TCPIPdest().ipAddr();

    messenger->noteListedAvailable(QStringLiteral("Ben"));
    EXPECT_EQ(pingsTo(at), 1) << "at once, at the address held here";
    // Later lists ping nobody by themselves; the back-off does: 2 s, 4 s, 8 s ...
    messenger->noteListedAvailable(QStringLiteral("Ben"));
    // Each pair is seconds to advance and the total of pings expected then. The clock stands at 1,
    // 2, 5, 6 and 14 s, and pings fall due at 2, 2 + 4 = 6 and 6 + 8 = 14, besides the one sent at
    // once.
    for (const auto& [seconds, pings] :
         std::vector<std::pair<int, qsizetype>>{{1, 1}, {1, 2}, {3, 2}, {1, 3}, {8, 4}}) {
        context.fakeClock.advanceSeconds(seconds);
        messenger->retryRefusedSends();
        EXPECT_EQ(pingsTo(at), pings) << "after " << seconds << " s more";
    }

    // His mail outlives its delivery period while peers list him, and goes once they stop.
    context.fakeClock.advanceSeconds(qint64(TQmessenger::kReturnAfterDelta));
    // The period has just run out, so this fresh listing is what makes the tick keep the mail.
    messenger->noteListedAvailable(QStringLiteral("Ben"));
    messenger->expirationQueue().tick();
    EXPECT_NE(record(QStringLiteral("m1")), nullptr);
    // No listing follows this time, so the last one is too old by the next tick and the expired
    // mail is dropped.
    context.fakeClock.advanceSeconds(TQrevivalPings::seenAliveFor + 61);
    messenger->expirationQueue().tick();
    EXPECT_EQ(messenger->envelopeStore().get(QStringLiteral("m1")).objectAs<TQenvelope>(), nullptr);
}

TEST_F(BusyAndRevivalTest, AUserBackOnLineIsNoLongerPingedAndOneHeldAvailableNeverIs) {
    start();
    messenger->noteListedAvailable(QStringLiteral("Ben"));
    EXPECT_TRUE(messenger->revivals().isEmpty()) << "available here: nothing to do";
    directory().setUnavailable(QStringLiteral("Ben"));
    // The same call that did nothing a moment ago now starts a revival, because the state held in
    // the directory decides.
    messenger->noteListedAvailable(QStringLiteral("Ben"));
    EXPECT_FALSE(messenger->revivals().isEmpty());
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(messenger->revivals().isEmpty());
    messenger->noteListedAvailable(QStringLiteral("Oli"));
    EXPECT_TRUE(messenger->revivals().isEmpty()) << "never the local user";
}

} // namespace
} // namespace pax

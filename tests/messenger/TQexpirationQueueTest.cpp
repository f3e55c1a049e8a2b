/*
 * Checks the queue that returns undelivered messages and releases delayed sends when their time
 * comes. Tests put entries in by date, call tick() by hand in place of waiting for the timer, and
 * then compare what the recording client was asked to do with what the queue still holds. The fake
 * clock stands at 100 seconds, so dates below 100 are due. A delayed send also needs its delivery
 * record in the client's envelope store, because the queue entry carries no more than an id, a
 * date and an action.
 */
#include "messenger/TQexpirationQueue.h"
#include "tests/messenger/EnvelopeTypes.h"
#include "tests/messenger/RecordingExpirationClient.h"
#include "tests/net/NetLogCapture.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

class TQexpirationQueueTest : public ::testing::Test {
protected:
    TQexpirationQueueTest() { clock.setUtcSeconds(100); }

    // The queue as "id@date/action" items.
    QStringList entries() const {
        QStringList items;
        for (const TQmessageExpiration& entry : queue.entries()) {
            items.append(QStringLiteral("%1@%2/%3")
                             .arg(entry.messageID)
                             .arg(entry.expirationDate)
                             .arg(entry.action));
        }
        return items;
    }

    // Action 0 returns the message to its sender and action 1 releases a delayed send, as the
    // client calls in the tests below show.
    void enter(const char* id, double date, qint32 action = 0) {
        queue.doInsert(TQmessageExpiration(QString::fromUtf8(id), date, action));
    }

    // Stores a delivery record that is still being held back. Ben is already marked delivered, so
    // a release that took every addressee instead of the pending ones would show as "Ann, Ben,
    // Cy".
    std::shared_ptr<TQenvelopeDelivery> heldRecord(double delay, double returnDate) {
        auto record = std::make_shared<TQenvelopeDelivery>();
        record->id = QStringLiteral("held");
        record->status = QStringLiteral("13");
        record->delay = delay;
        record->returnDate = returnDate;
        record->setState(QStringLiteral("Ann"), TQenvelopeDelivery::pending);
        record->setState(QStringLiteral("Ben"), TQenvelopeDelivery::delivered);
        record->setState(QStringLiteral("Cy"), TQenvelopeDelivery::pending);
        client.envelopes->set(record->id, record);
        return record;
    }

    testing::EnvelopeTypes types;
    FakeClock clock;
    testing::RecordingExpirationClient client;
    // Declared after client and clock because members are built in order of declaration and
    // destroyed in reverse, and the queue works with both.
    TQexpirationQueue queue{client, clock};
};

TEST_F(TQexpirationQueueTest, EntriesStandByDateAndArmTheQueue) {
    EXPECT_FALSE(queue.isArmed());
    EXPECT_EQ(queue.timer().interval(), 15000);
    enter("a", 30);
    EXPECT_TRUE(queue.isArmed());
    enter("b", 10);
    enter("c", 20);
    enter("d", 10);
    // Entries with equal dates keep the order they came in: b was entered before d, and both are
    // at 10.
    EXPECT_EQ(entries(), QStringList({"b@10/0", "d@10/0", "c@20/0", "a@30/0"}));

    queue.deleteEntry(QStringLiteral("missing"));
    EXPECT_TRUE(queue.isArmed());
    // The upper-case ids match entries made in lower case. Removing the last entry is what disarms
    // the queue; the unknown id above changed nothing.
    for (const char* id : {"A", "b", "c", "D"}) {
        queue.deleteEntry(QString::fromUtf8(id));
    }
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(queue.isArmed());
}

TEST_F(TQexpirationQueueTest, DeletingAnIdWithTwoEntriesRemovesTheFirst) {
    enter("a", 10);
    enter("b", 20);
    enter("A", 30, 1);
    // Matches both a@10 and A@30, as ids ignore case, but one call takes out just the earlier one.
    queue.deleteEntry(QStringLiteral("a"));
    EXPECT_EQ(entries(), QStringList({"b@20/0", "A@30/1"}));
}

TEST_F(TQexpirationQueueTest, ARecordEntersAtItsDelayWhileHeldElseAtItsReturnDate) {
    TQenvelopeDelivery record;
    record.id = QStringLiteral("m");
    record.returnDate = 900;
    queue.insert(record);
    record.delay = 400;
    // The record first went in with no delay, for its return date of 900. Requeueing must take
    // that entry out before adding the one at 400, or the list below would hold two.
    queue.requeue(record);
    EXPECT_EQ(entries(), QStringList({"m@400/1"}));
}

TEST_F(TQexpirationQueueTest, OneTickCarriesOutEveryEntryDueBeforeNowEarliestFirst) {
    enter("late", 500);
    enter("c", 70);
    enter("a", 50);
    // Dated exactly at the clock's time. Due means strictly earlier than now, so this entry waits
    // until the clock reads 101.
    enter("now", 100);
    enter("b", 60);
    queue.tick();
    EXPECT_EQ(client.calls,
              QStringList({"return a: Delivery period expired", "return b: Delivery period expired",
                           "return c: Delivery period expired"}));
    EXPECT_EQ(entries(), QStringList({"now@100/0", "late@500/0"}));
    EXPECT_TRUE(queue.isArmed());

    clock.advanceSeconds(1);
    queue.tick();
    EXPECT_EQ(client.calls.size(), 4);
    EXPECT_EQ(entries(), QStringList({"late@500/0"}));
}

TEST_F(TQexpirationQueueTest, AFailingActionDropsOnlyItsEntryAndIsLogged) {
    testing::NetLogCapture net;
    enter("a/1", 50);
    enter("b", 60);
    client.onCall = [&] {
        // The client records a call before running this hook, so a size of 1 means the first call.
        // The exception hits a/1 while b must still be carried out.
        if (client.calls.size() == 1) {
            throw std::runtime_error("store unreadable"); // as a damaged peer message might
        }
    };
    queue.tick(); // the test's report host aborts, so reaching the reporter would end the test
    EXPECT_EQ(client.calls, QStringList({"return a/1: Delivery period expired",
                                         "return b: Delivery period expired"}));
    EXPECT_TRUE(
        net.has("TQexpirationQueue:Action", "Expiry of message a/1 failed: store unreadable"));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(TQexpirationQueueTest, TheLastDueEntryTurnsTheQueueOff) {
    enter("a", 50);
    // An entry the messenger adds while a tick runs is handled in its place in the order.
    client.onCall = [&] {
        client.onCall = nullptr;
        // Its date of 60 is below 100, so the running tick has to look at the queue again after
        // each action instead of working from a list made at the start.
        enter("added", 60);
    };
    queue.tick();
    EXPECT_EQ(client.calls, QStringList({"return a: Delivery period expired",
                                         "return added: Delivery period expired"}));
    EXPECT_FALSE(queue.isArmed());
}

TEST_F(TQexpirationQueueTest, ADueDelayedSendIsReleasedOnce) {
    queue.insert(*heldRecord(90, 5000));
    queue.tick();
    EXPECT_EQ(client.calls, QStringList({"send held to Ann, Cy"}));
    // After the release the message goes back in at its return date, now with action 0, so that
    // undelivered copies can still expire.
    EXPECT_EQ(entries(), QStringList({"held@5000/0"}));

    // The record on disk, read past the cache, is released.
    const auto stored = client.files->get(QStringLiteral("held")).objectAs<TQenvelopeDelivery>();
    ASSERT_NE(stored, nullptr);
    // A zero delay on disk means that inserting the stored record again would use its return date
    // and not send a second time.
    EXPECT_EQ(stored->delay, 0);
    EXPECT_EQ(stored->status, "10");

    queue.tick();
    EXPECT_EQ(client.calls.size(), 1);
}

TEST_F(TQexpirationQueueTest, AReleasedSendWhoseReturnDateHasPassedReturnsInTheSameTick) {
    // Both times lie before 100: the release at 90 puts the entry back at 95, which the same tick
    // then finds due.
    queue.insert(*heldRecord(90, 95));
    queue.tick();
    EXPECT_EQ(client.calls,
              QStringList({"send held to Ann, Cy", "return held: Delivery period expired"}));
    EXPECT_FALSE(queue.isArmed());
}

TEST_F(TQexpirationQueueTest, ADelayedSendWithoutItsRecordIsDropped) {
    enter("gone", 50, 1);
    // A record exists under this id, but it is a plain envelope without delivery states, so it is
    // treated like the missing one: the entry goes and the client is not called.
    client.envelopes->set(QStringLiteral("plain"), std::make_shared<TQenvelope>());
    enter("plain", 60, 1);
    queue.tick();
    EXPECT_TRUE(client.calls.isEmpty());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(queue.isArmed());
}

} // namespace
} // namespace pax

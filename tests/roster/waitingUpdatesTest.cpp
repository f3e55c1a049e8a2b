/*
 * Checks what happens to a status update that has not yet been delivered when a newer one for the
 * same people is sent. The helper update sends a status and finds the id of the message stored for
 * it; the tests then follow that id through the per-recipient states in its delivery record. One
 * test reports connection results by hand, the other lets real listening sockets hold the sends.
 * In both, an update still waiting is replaced, while one already on its way is kept.
 */
#include "net/TQsendSlots.h"
#include "net/busyReply.h"
#include "roster/rosterData.h"
#include "tests/net/SocketFakes.h"
#include "tests/roster/RosterFixture.h"

#include <QTcpServer>

namespace pax {
namespace {

using testing::eventually;
using State = TQenvelopeDelivery::DeliveryState;

// Oli's status updates to Ben and Cal, whose connections wait until a test reports them.
class WaitingUpdatesTest : public testing::RosterFixture {
protected:
    // Sets Oli's status and sends it; the id of the update stored for it, "" when none was.
    QString update(const QString& status) {
        entry(QStringLiteral("Oli"))->setData(rosterKeys::status, status);
        // The count and the ids are taken before sending, so that afterwards a new message can be
        // told from those already there.
        const qsizetype before = messenger->messageStore().len();
        QStringList known;
        messenger->messageStore().keysAsStringList(known);
        roster->sendControlMailUpdateSettingByName(QStringLiteral("Oli"));
        // The marker is sent after the update, and its arrival in the store is taken as the sign
        // that the update has been dealt with. Without it, an update that stores nothing could not
        // be told from one that is merely late.
        messenger->sendAsync(QStringLiteral("marker"), QString(), {"Ben"}, nullptr, nullptr,
                             nullptr, 0);
        EXPECT_TRUE(
            eventually([&] { return messenger->messageStore().getM("marker") != nullptr; }));
        // The marker has to leave both stores before the ids are read again, or it would be taken
        // for the new update.
        messenger->abortMessageSend(QStringLiteral("marker"));
        messenger->messageStore().deleteKey(QStringLiteral("marker"));
        messenger->envelopeStore().deleteKey(QStringLiteral("marker"));
        QStringList now;
        messenger->messageStore().keysAsStringList(now);
        for (const QString& id : now) {
            // Ids are compared rather than counts, because a new update may push out an old one:
            // in the slot test the third is added while the second is dropped.
            if (!known.contains(id)) {
                return id;
            }
        }
        EXPECT_EQ(messenger->messageStore().len(), before);
        return QString();
    }
};

TEST_F(WaitingUpdatesTest, ANewerUpdateReplacesTheWaitingOneAndTheSameOneIsNotQueuedAgain) {
    const QString first = update(QStringLiteral("Out"));
    ASSERT_FALSE(first.isEmpty());
    // Ben's node was busy: the update waits for him.
    messenger->TQsenderClientFinished(nullptr, first, QStringLiteral("Ben"),
                                      TQNclosedBeforeReply());
    // The replacement below depends on this state: Ben's copy is pending, Cal's still in progress,
    // so only Ben's may be withdrawn.
    ASSERT_EQ(record(first)->stateOf("Ben"), State::pending);

    const QString second = update(QStringLiteral("In"));
    ASSERT_FALSE(second.isEmpty());
    // stateOf gives -1 for Ben, who is no longer among those the first update waits for.
    EXPECT_EQ(record(first)->stateOf("Ben"), -1) << "replaced: no longer waits for Ben";
    EXPECT_EQ(record(first)->stateOf("Cal"), State::inProgress) << "on its way to Cal already";
    EXPECT_EQ(record(second)->stateOf("Ben"), State::inProgress);
    EXPECT_EQ(record(second)->stateOf("Cal"), State::inProgress);

    EXPECT_EQ(update(QStringLiteral("In")), QString()) << "the same data is on its way to both";

    // Once the first reached Cal nobody waits for it any more: it is gone.
    messenger->TQsenderClientFinished(nullptr, first, QStringLiteral("Cal"), QString());
    EXPECT_EQ(messenger->messageStore().getM(first), nullptr);
}

TEST_F(WaitingUpdatesTest, ASendStillWaitingForItsSlotIsReplacedWithoutAReport) {
    // Ben's and Cal's nodes take the connections and never answer: a send keeps its slot.
    QTcpServer ben, cal;
    ASSERT_TRUE(ben.listen(QHostAddress(QStringLiteral("127.0.0.2")), 23142));
    ASSERT_TRUE(cal.listen(QHostAddress(QStringLiteral("127.0.0.3")), 23142));
    TQsendLimits oneAtATime;
    // With one send per address, the first update occupies Cal's slot and the second has to queue
    // behind it. The limit must be in place before the first update is sent.
    oneAtATime.maxPerAddress = 1;
    node->sendSlots().setLimits(oneAtATime);
    const QString first = update(QStringLiteral("Out"));
    const QString second = update(QStringLiteral("In"));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(record(first)->stateOf("Cal"), State::inProgress) << "it has Cal's slot";
    // Both updates report inProgress, so the state alone does not show which one holds the slot;
    // the third update brings out the difference.
    EXPECT_EQ(record(second)->stateOf("Cal"), State::inProgress) << "waiting for that slot";

    const QString third = update(QStringLiteral("Lunch"));
    ASSERT_FALSE(third.isEmpty());
    EXPECT_EQ(record(second), nullptr) << "nobody left to wait for";
    EXPECT_EQ(messenger->messageStore().getM(second), nullptr);
    EXPECT_EQ(record(third)->stateOf("Cal"), State::inProgress);
    EXPECT_EQ(record(first)->stateOf("Cal"), State::inProgress) << "on its way: kept";
    // Only two sends to Cal may remain, the first holding the slot and the third behind it; the
    // second must have left the queue too.
    EXPECT_EQ(queued().filter(QStringLiteral(">Cal")),
              QStringList({first + ">Cal", third + ">Cal"}));
    // Withdrawing a queued send must not count as a failed delivery, so nothing is logged and Cal
    // stays available.
    EXPECT_FALSE(net.text().contains(QStringLiteral("Delivery to Cal failed")));
    EXPECT_TRUE(directory().isAvailable(QStringLiteral("Cal")));
}

} // namespace
} // namespace pax

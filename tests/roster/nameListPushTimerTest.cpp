#include "tests/roster/RosterFixture.h"

namespace pax {
namespace {

class PushTimerTest : public testing::RosterFixture {
protected:
    // The driver of the push timer: the one repeating every minute, once the first tick came.
    ManualTimers::Driver& pushDriver() {
        if (timer().mode() == Timer::ModeSingle) {
            timers.fireArmed(timer().firstTickMilliseconds);
        }
        ManualTimers::Driver* found = nullptr;
        for (std::size_t i = 0; i < timers.count(); ++i) {
            auto& driver = timers.at(i);
            if (driver.armed && driver.repeating && driver.periodMs == 60000) {
                EXPECT_EQ(found, nullptr) << "one repeating one-minute timer";
                found = &driver;
            }
        }
        EXPECT_NE(found, nullptr);
        return *found;
    }
    nameListPushTimer& timer() { return *roster->myNameListPushTimer; }
};

TEST_F(PushTimerTest, TheMessengerStartsWithItsPushTimerRunning) {
    // The first tick within the first minute, at a moment of this program's own.
    EXPECT_EQ(timer().mode(), Timer::ModeSingle);
    EXPECT_GE(timer().firstTickMilliseconds, 1);
    EXPECT_LE(timer().firstTickMilliseconds, 60000);
    pushDriver();
    EXPECT_EQ(timer().mode(), Timer::ModeMultiple);
    EXPECT_EQ(timer().lastPushTicks, 0);
    EXPECT_EQ(roster->loggingLevelMessages, 5);
}

TEST_F(PushTimerTest, EveryTickDrawsTwoToFifteenMinutes) {
    QSet<qint32> drawn;
    for (int tick = 0; tick < 300; ++tick) {
        const qint32 interval = timer().pushInterval;
        EXPECT_EQ(interval % 3600, 0) << interval;
        EXPECT_GE(interval, 2 * 3600);
        EXPECT_LE(interval, 15 * 3600);
        drawn.insert(interval);
        pushDriver().fire(); // the clock stands at 0: nothing is due
    }
    EXPECT_EQ(drawn.size(), 14) << "every whole minute from 2 to 15, both ends included";
    EXPECT_EQ(roster->pushes, 0);
}

TEST_F(PushTimerTest, APushComesOnlyOnceTheTicksSinceTheLastExceedTheIntervalDrawnBefore) {
    // A push takes a while: its time is read after it.
    roster->onPush = [&] { setTicks(ticks() + 30); };

    // Up since boot exactly as long as the interval, not longer: no push.
    setTicks(timer().pushInterval);
    pushDriver().fire();
    EXPECT_EQ(roster->pushes, 0);
    EXPECT_EQ(timer().lastPushTicks, 0);

    for (int round = 1; round <= 4; ++round) {
        const qint64 last = qint64(timer().lastPushTicks);
        // The interval drawn at the tick before is the one that counts.
        const qint64 due = last + timer().pushInterval + 1;
        setTicks(std::max(ticks(), due - 1));
        if (ticks() == due - 1) {
            pushDriver().fire();
            EXPECT_EQ(roster->pushes, round - 1) << "round " << round << ": exactly due, not yet";
            setTicks(std::max(ticks(), last + timer().pushInterval + 1));
        }
        const qint64 firedAt = ticks();
        pushDriver().fire();
        EXPECT_EQ(roster->pushes, round) << "round " << round;
        EXPECT_EQ(timer().lastPushTicks, double(firedAt + 30));
    }
}

TEST_F(PushTimerTest, TheFirstPushWaitsForAnIntervalAfterTheStartHoweverLongTheMachineIsUp) {
    struct TickedByHand : nameListPushTimer {
        using nameListPushTimer::Event_Action;
        using nameListPushTimer::nameListPushTimer;
    };
    // A machine up for a day: a timer made now counts from now.
    setTicks(24 * 60 * 60 * 60);
    TickedByHand late(*roster);
    EXPECT_EQ(late.lastPushTicks, double(ticks()));
    late.Event_Action();
    setTicks(ticks() + 3600);
    late.Event_Action();
    EXPECT_EQ(roster->pushes, 0) << "no push within two minutes of the start";
    setTicks(ticks() + 14 * 3600 + 1);
    late.Event_Action();
    EXPECT_EQ(roster->pushes, 1) << "the first tick over 15 minutes after the start pushes";
}

TEST_F(PushTimerTest, ADuePushIsLeftOutOnceEnoughListsHeardSinceTheLastTurnHeldAllWeKnow) {
    const auto hearOurListFromBen = [&] {
        std::vector<std::shared_ptr<TQdestination>> users;
        for (const char* name : {"Oli", "Ben", "Cal"}) {
            users.push_back(std::make_shared<TQdestination>(*entry(QString::fromLatin1(name))));
        }
        testing::acceptedResult(roster->TQreceiverClientReceiveMessage(
            *nameList(QStringLiteral("Ben"), users), QStringLiteral("msg"), false, false));
    };
    const auto tickOnceDue = [&] {
        setTicks(qint64(timer().lastPushTicks) + timer().pushInterval + 1);
        pushDriver().fire();
    };
    pushDriver(); // the first tick, with nothing due
    for (int heard = 1; heard < nameListPushTimer::listsLikeOursEnough; ++heard) {
        hearOurListFromBen();
    }
    tickOnceDue();
    EXPECT_EQ(roster->pushes, 1) << "one list fewer than enough";

    for (int heard = 1; heard <= nameListPushTimer::listsLikeOursEnough; ++heard) {
        hearOurListFromBen();
    }
    tickOnceDue();
    EXPECT_EQ(roster->pushes, 1);
    EXPECT_EQ(timer().lastPushTicks, double(ticks())) << "the next interval counts from now";

    tickOnceDue();
    EXPECT_EQ(roster->pushes, 2) << "the lists heard before the last turn count no more";
}

} // namespace
} // namespace pax

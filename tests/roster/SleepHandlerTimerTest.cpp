/*
 * Drives a SleepHandlerTimer with a fake clock and hand-fired timers, and passes one recording
 * world as all three collaborators, so the order of calls across them shows in a single list. A
 * test moves the clock and fires the minute tick; after a long enough gap the listening side is
 * closed and a one-shot restart timer is armed, and firing that one listens and scans. Moving the
 * clock fires nothing by itself, so each step must be fired explicitly.
 */
#include "roster/SleepHandlerTimer.h"
#include "tests/net/NetLogCapture.h"
#include "tests/roster/RosterTimerFakes.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

class SleepHandlerTimerTest : public ::testing::Test {
protected:
    bool logged() const {
        return log.has(QStringLiteral("SleepHandlerTimer"), QStringLiteral("waking from sleep"));
    }
    // Drivers are found by position, 0 for the minute tick and 1 for the 10-second restart, so
    // both accessors depend on the order in which the handler makes its timers.
    ManualTimers::Driver& tick() { return timers.at(0); }
    ManualTimers::Driver& restart() { return timers.at(1); }

    testing::NetLogCapture log{6};
    FakeClock clock;
    ManualTimers timers;
    testing::RecordingTimerWorld world;
    // Declared last because its initializer uses the clock, timers and world above; it is also
    // destroyed before them.
    std::shared_ptr<SleepHandlerTimer> sleeper =
        SleepHandlerTimer::create(world, world, world, clock, timers.factory());
};

TEST_F(SleepHandlerTimerTest, OnlyMoreThan180SecondsOfWallTimeBetweenTicksIsAWake) {
    const struct {
        const char* name;
        qint64 sinceSecondMs; // where in its second the wall clock stands at creation
        qint64 gapMs;
        bool wakes;
    } cases[] = {
        {"a regular tick", 0, 60000, false},
        {"exactly 180 s", 0, 180000, false},
        {"180.5 s", 0, 180500, true},
        // Whole seconds would read 180 here: the fraction decides.
        {"180.3 s across a second boundary", 600, 180300, true},
        {"clock set forward an hour", 0, 3600000, true},
        {"clock set back an hour", 0, -3600000, false},
        {"clock set back by more than a regular tick", 0, -60000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock caseClock;
        // The shift comes before create because the first gap counts from creation. With 600 ms
        // and a gap of 180300 ms the clock goes from 0.600 to 180.900: 180 by whole seconds, 180.3
        // in truth.
        caseClock.shiftWallMilliseconds(c.sinceSecondMs);
        ManualTimers caseTimers;
        testing::RecordingTimerWorld caseWorld;
        const auto timer = SleepHandlerTimer::create(caseWorld, caseWorld, caseWorld, caseClock,
                                                     caseTimers.factory());
        caseClock.shiftWallMilliseconds(c.gapMs);
        caseTimers.at(0).fire();
        EXPECT_EQ(caseWorld.calls, c.wakes ? QStringList{"close"} : QStringList{});
        EXPECT_EQ(caseTimers.at(1).armed, c.wakes);
    }
}

TEST_F(SleepHandlerTimerTest, AWakeClosesAtOnceAndListensAndScans10SecondsLater) {
    EXPECT_TRUE(tick().armed);
    EXPECT_TRUE(tick().repeating);
    EXPECT_EQ(tick().periodMs, 60000);

    clock.advanceSeconds(60);
    tick().fire();
    EXPECT_TRUE(world.calls.isEmpty());
    clock.advanceSeconds(3600);
    tick().fire();
    EXPECT_TRUE(logged());
    EXPECT_EQ(world.calls, QStringList{"close"});
    EXPECT_TRUE(testing::armedOnceFor(restart(), 10000));

    restart().fire();
    EXPECT_EQ(world.calls, (QStringList{"close", "listen", "startBonjourAfterScan=1", "scan"}));
    EXPECT_EQ(world.scansStarted, 1);
    EXPECT_FALSE(restart().armed);

    // Were the gap still counted from the first tick, it would read 3660 s here and add a second
    // close.
    clock.advanceSeconds(60);
    tick().fire();
    EXPECT_EQ(world.calls.size(), 4) << "the gap is measured from the latest tick";
    EXPECT_TRUE(tick().armed);
}

TEST_F(SleepHandlerTimerTest, AWakeDuringARunningScanStartsNoSecondScan) {
    world.scanRunning = true;
    clock.advanceSeconds(600);
    tick().fire();
    restart().fire();
    EXPECT_EQ(world.calls, (QStringList{"close", "listen", "startBonjourAfterScan=1", "scan"}));
    EXPECT_EQ(world.scansStarted, 0);
    EXPECT_TRUE(world.startBonjourAfterScan) << "Bonjour comes back when the running scan ends";
}

TEST_F(SleepHandlerTimerTest, TheWakeLineIsALevel6Line) {
    log.setLevel(5);
    clock.advanceSeconds(600);
    tick().fire();
    EXPECT_FALSE(logged());
    EXPECT_EQ(world.calls, QStringList{"close"});
}

} // namespace
} // namespace pax

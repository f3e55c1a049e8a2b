/*
 * Checks timer drivers that let all timers of one chosen period fire together on a shared beat,
 * while timers of other periods get a count-down of their own. The beat first fires after a
 * shorter delay and then repeats at the full period; it stops when no timer rides it and starts
 * anew when one returns. ManualTimers stands in for the real timers, so the tests fire each
 * underlying driver by hand and inspect how it was armed. The last test repeats the idea on the
 * real event loop.
 */
#include "core/timerBeat.h"
#include "tests/support/CountingTimer.h"
#include "tests/support/ManualTimers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace pax {
namespace {

constexpr int kMinute = 60000;
constexpr int kFirstBeat = 7000;

TEST(timerBeat, TimersOfThePeriodShareOneCountDownAndOthersKeepTheirOwn) {
    ManualTimers underlying;
    const timerDriverFactory drivers =
        timerBeat::drivers(underlying.factory(), kMinute, kFirstBeat);
    CountingTimer scan(drivers);
    CountingTimer sleep(drivers);
    CountingTimer look(drivers); // looks once a period, arming itself again each time
    CountingTimer often(drivers);
    // A single-shot timer that arms itself again inside its own action must wait for the next beat
    // and not fire twice in this one.
    look.onAction = [&look] { look.setMode(Timer::ModeSingle); };
    EXPECT_EQ(underlying.count(), 0U) << "nothing is armed yet";

    scan.repeat(kMinute);
    sleep.repeat(kMinute);
    look.setPeriod(kMinute);
    look.setMode(Timer::ModeSingle);
    often.repeat(10000);
    // Underlying drivers are numbered in the order they are made: 0 is the beat, 1 belongs to the
    // 10000 ms timer, and 2 appears later when scan changes its period.
    ASSERT_EQ(underlying.count(), 2U) << "the beat and the other period's";
    auto& beat = underlying.at(0);
    EXPECT_EQ(beat.periodMs, kFirstBeat);
    EXPECT_FALSE(beat.repeating);

    beat.fire();
    EXPECT_EQ(scan.actions, 1);
    EXPECT_EQ(sleep.actions, 1);
    EXPECT_EQ(look.actions, 1);
    EXPECT_EQ(often.actions, 0);
    EXPECT_TRUE(beat.repeating);
    EXPECT_EQ(beat.periodMs, kMinute);
    underlying.at(1).fire();
    EXPECT_EQ(often.actions, 1);

    scan.setPeriod(kMinute); // a restart keeps its place on the beat
    sleep.setMode(Timer::ModeOff);
    look.onAction = {};
    beat.fire();
    EXPECT_EQ(scan.actions, 2);
    EXPECT_EQ(sleep.actions, 1);
    EXPECT_EQ(look.actions, 2) << "armed again from its action: the next beat";
    beat.fire();
    EXPECT_EQ(look.actions, 2) << "a single shot leaves the beat";
    // One arming for the first 7000 ms and one for the repeating minute; the restart of scan added
    // none.
    EXPECT_EQ(beat.armings, 2) << "the beat keeps its phase";

    // By now sleep is off and look has fired its last single shot, so scan was the last rider.
    scan.repeat(5000);
    EXPECT_FALSE(beat.armed) << "the beat rests while nobody rides it";
    underlying.at(2).fire();
    // Three beats and one firing of its own driver make four.
    EXPECT_EQ(scan.actions, 4) << "another period: a count-down of its own";
    sleep.setMode(Timer::ModeMultiple);
    EXPECT_TRUE(beat.armed);
    EXPECT_EQ(beat.periodMs, kFirstBeat);
    EXPECT_EQ(underlying.count(), 3U) << "the beat's driver is made once";
}

TEST(timerBeat, ARiderMayStopOrDestroyOthersAndItselfDuringABeat) {
    ManualTimers underlying;
    auto drivers = timerBeat::drivers(underlying.factory(), kMinute, kFirstBeat);
    auto first = std::make_unique<CountingTimer>(drivers);
    auto second = std::make_unique<CountingTimer>(drivers);
    auto third = std::make_unique<CountingTimer>(drivers);
    CountingTimer* thirdSeen = third.get();
    int thirdActions = 0;
    third->onAction = [&] { ++thirdActions; };
    // The first rider changes the set of riders while the beat is going through it: one is
    // destroyed, one is stopped, and the running timer destroys itself. Its own reset comes last,
    // since nothing may use the timer after that.
    first->onAction = [&] {
        second.reset();
        third->setMode(Timer::ModeOff);
        first.reset();
    };
    // The riders fire in the order they were armed, so first acts before the other two have their
    // turn.
    for (auto* timer : {first.get(), second.get(), third.get()}) {
        timer->repeat(kMinute);
    }
    drivers = {}; // the timers keep their beat

    underlying.at(0).fire();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(thirdActions, 0) << "stopped before its turn in this beat";
    EXPECT_FALSE(underlying.at(0).armed);

    // Riding again after all had left must arm the same underlying driver, still number 0.
    thirdSeen->repeat(kMinute);
    underlying.at(0).fire();
    EXPECT_EQ(thirdActions, 1);
    third.reset();
    EXPECT_FALSE(underlying.at(0).alive) << "the beat went with its last driver";
}

TEST(timerBeat, OnTheEventLoopTheRidersFireTogether) {
    const timerDriverFactory drivers = timerBeat::drivers({}, 20, 5);
    CountingTimer one(drivers);
    CountingTimer other(drivers);
    // Holds the count other had reached when one last fired. One fewer than one.actions means that
    // one goes first in each beat.
    int otherAtOnesAction = -1;
    one.onAction = [&] { otherAtOnesAction = other.actions; };
    one.repeat(20);
    other.repeat(20);
    QElapsedTimer waited;
    waited.start();
    while (one.actions < 3 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_GE(one.actions, 3);
    EXPECT_EQ(other.actions, one.actions) << "the second rider fires in the same beat";
    EXPECT_EQ(otherAtOnesAction, one.actions - 1);
}

} // namespace
} // namespace pax

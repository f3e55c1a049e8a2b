/*
 * Checks that a timer's mode arms or stops the driver beneath it, and that its action may change
 * or destroy the timer. Two tests use manual drivers, which fire when told to, so no time passes.
 * The last one runs the default driver in a real event loop.
 */
#include "core/Timer.h"
#include "tests/support/CountingTimer.h"
#include "tests/support/ManualTimers.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace pax {
namespace {

TEST(Timer, ModesArmTheDriverAndASingleShotIsOffBeforeItsActionRuns) {
    ManualTimers timers;
    CountingTimer timer(timers.factory());
    // The factory makes one driver per timer, numbered in order of creation.
    auto& driver = timers.at(0);
    EXPECT_FALSE(driver.armed);

    timer.setPeriod(60000);
    EXPECT_FALSE(driver.armed) << "a period alone does not start an idle timer";
    timer.setMode(Timer::ModeSingle);
    EXPECT_TRUE(driver.armed);
    EXPECT_FALSE(driver.repeating);
    EXPECT_EQ(driver.periodMs, 60000);

    timer.setMode(Timer::ModeSingle);
    EXPECT_EQ(driver.armings, 1) << "the same mode again does not move the count-down";

    driver.fire();
    EXPECT_EQ(timer.actions, 1);
    EXPECT_EQ(timer.modeDuringAction, Timer::ModeOff);
    EXPECT_FALSE(driver.armed);
    // A driver that is no longer armed must not run the action again.
    driver.fire();
    EXPECT_EQ(timer.actions, 1);
}

TEST(Timer, ARepeatingTimerFiresUntilSwitchedOffAndCanBeRearmedFromItsAction) {
    ManualTimers timers;
    CountingTimer timer(timers.factory());
    timer.setMode(Timer::ModeMultiple);
    auto& driver = timers.at(0);
    EXPECT_TRUE(driver.repeating);
    driver.fire();
    driver.fire();
    EXPECT_EQ(timer.actions, 2);
    EXPECT_EQ(timer.modeDuringAction, Timer::ModeMultiple);

    timer.setMode(Timer::ModeOff);
    driver.fire();
    EXPECT_EQ(timer.actions, 2);

    CountingTimer once(timers.factory());
    // This works because the mode is set to off before the action runs; switching off afterwards
    // would undo the new setting.
    once.onAction = [&once] { once.setMode(Timer::ModeSingle); };
    once.setMode(Timer::ModeSingle);
    timers.at(1).fire();
    EXPECT_TRUE(timers.at(1).armed) << "re-armed from inside its own action";
    EXPECT_EQ(once.mode(), Timer::ModeSingle);
}

TEST(Timer, TheEventLoopDriverFiresOnceAndMayBeDestroyedInItsOwnAction) {
    QEventLoop loop;
    auto timer = std::make_unique<CountingTimer>();
    timer->onAction = [&timer, &loop] {
        QEventLoop& ending = loop; // the captures go with the timer
        timer.reset();
        ending.quit();
    };
    timer->setPeriod(1);
    timer->setMode(Timer::ModeSingle);
    // Ends the loop after five seconds if the timer does not fire, so the test fails below instead
    // of hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(timer, nullptr);
}

} // namespace
} // namespace pax

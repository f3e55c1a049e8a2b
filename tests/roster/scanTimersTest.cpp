/*
 * Drives the three roster timers by hand, with a fake clock and manually fired timers, so that a
 * day of ticks runs without waiting. ScheduledScans builds a scan timer over real network
 * settings, applies changes to them, and reports which ticks asked the recording world for a scan.
 * The scan timer tests use it to check when scans fall due, what switching off keeps, and how a
 * stored schedule is taken up. The remaining tests cover the single scan after start, the
 * recurring mail deletion, and the reports made when a tick fails.
 */
#include "core/aHash.h"
#include "roster/autoMailDeleter.h"
#include "roster/scanStarter.h"
#include "roster/scanTimer.h"
#include "settings/VKnetworking.h"
#include "tests/roster/RosterTimerFakes.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManualTimers.h"
#include "tests/support/RecordingReportHost.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace pax {
namespace {

const QString kScheduleScan = QStringLiteral("scheduleScan");
const QString kLength = QStringLiteral("scheduleScanTimelength");
const QString kUnit = QStringLiteral("scheduleScanTimeUnit");

// A scan timer on network settings in a fresh data folder, made as the application makes it:
// registered, then handed the stored values of its three keys.
class ScheduledScans {
public:
    ScheduledScans() {
        networking.emplace(folder.path());
        timer.emplace(*networking, world, clock, timers.factory());
        for (const QString& key : {kScheduleScan, kLength, kUnit}) {
            networking->notifyClients(key);
        }
    }

    // All pairs go into one change set, so the switch, the length and the unit reach the settings
    // in a single applyChanges call.
    void apply(std::initializer_list<std::pair<QString, Variant>> pairs) {
        aHash changes;
        for (const auto& [key, value] : pairs) {
            changes.set(key, value);
        }
        networking->applyChanges(changes);
    }
    // The numbers (from 1) of the ticks, each 60 s after the one before, that asked for a scan.
    QList<int> scanningTicks(int ticks) {
        QList<int> scanned;
        for (int n = 1; n <= ticks; ++n) {
            const auto before = world.calls.size();
            // The clock must move before the timer fires, since the tick is judged by the time it
            // then reads. A scan shows as growth in the world's list of calls, and endScan follows
            // each tick so that no scan is still running at the next one.
            clock.advanceSeconds(60);
            timers.at(0).fire();
            if (world.calls.size() > before) {
                scanned.append(n);
            }
            world.endScan();
        }
        return scanned;
    }

    // Members are destroyed in reverse order, so the timer goes first, then the settings, and the
    // folder is removed only after both are gone.
    QTemporaryDir folder;
    FakeClock clock;
    ManualTimers timers;
    testing::RecordingTimerWorld world;
    std::optional<VKnetworking> networking;
    std::optional<scanTimer> timer;
};

TEST(scanTimer, ScansAtTheFirstTickAfterSwitchingOnThenOnceMoreThanTheIntervalHasPassed) {
    const struct {
        const char* name;
        std::optional<qint32> length; // absent: the key is not stored
        qint32 unit;
        int ticks;
        // Ticks are 60 s apart and a scan needs more than the interval since the last one. With 10
        // minutes, the scan at tick 1 is exactly 600 s old at tick 11, which is not enough, and
        // 660 s old at tick 12; the next follows at 23. An hour gives 1 and 62, a day 1 and 1442
        // in the same way. A missing length behaves like 0, so each tick scans, while a unit other
        // than 0, 1 or 2 never scans.
        QList<int> scanning;
    } cases[] = {
        {"10 minutes", 10, 0, 23, {1, 12, 23}},
        {"1 hour", 1, 1, 62, {1, 62}},
        {"1 day", 1, 2, 1442, {1, 1442}},
        {"length 0", 0, 0, 3, {1, 2, 3}},
        {"no length stored", std::nullopt, 1, 3, {1, 2, 3}},
        {"unknown unit 3", 0, 3, 3, {}},
        {"unknown unit -1", 10, -1, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own fixture, because the time of an earlier case's last scan would
        // shift the expected ticks.
        ScheduledScans scans;
        if (c.length) {
            scans.apply({{kScheduleScan, true}, {kLength, double(*c.length)}, {kUnit, c.unit}});
        } else {
            scans.apply({{kScheduleScan, true}, {kUnit, c.unit}});
        }
        // The period of 60000 ms matches the 60 s steps of scanningTicks; a different period would
        // make the expected tick numbers meaningless.
        EXPECT_EQ(scans.timers.at(0).periodMs, 60000);
        EXPECT_TRUE(scans.timers.at(0).repeating);
        EXPECT_EQ(scans.scanningTicks(c.ticks), c.scanning);
    }
}

TEST(scanTimer, SwitchingOffAndOnWithinTheIntervalAddsNoScan) {
    ScheduledScans scans;
    scans.apply({{kScheduleScan, true}, {kLength, 10.0}, {kUnit, 0}});
    // The scan comes at tick 1, so after two ticks the clock stands 60 s past it. The 120 s added
    // below make that 180 s.
    EXPECT_EQ(scans.scanningTicks(2), QList<int>{1});

    scans.apply({{kScheduleScan, false}});
    EXPECT_FALSE(scans.timers.at(0).armed);
    // Neither -5 occurs in the schedule, so the checks below prove that getValues fills in both
    // values even when it returns false.
    qint32 length = -5;
    qint32 unit = -5;
    EXPECT_FALSE(scans.timer->getValues(length, unit));
    EXPECT_EQ(length, 10) << "switching off changes only whether it scans";
    EXPECT_EQ(unit, 0);

    // Only the clock moves here; no tick is fired while the timer is disarmed.
    scans.clock.advanceSeconds(120);
    scans.apply({{kScheduleScan, true}});
    // 180 s after the scan now, and the interval still counts from it: the eighth tick is the
    // first more than 600 s after it.
    EXPECT_EQ(scans.scanningTicks(8), QList<int>{8});
}

TEST(scanTimer, TakesUpTheStoredScheduleWhenTheSettingsNotifyIt) {
    QTemporaryDir folder;
    {
        // The inner scope ends this settings object before a second one opens the same folder, so
        // the schedule found later can only come from what was stored there.
        VKnetworking stored(folder.path());
        aHash schedule;
        schedule.set(kScheduleScan, true);
        schedule.set(kLength, 2.0);
        schedule.set(kUnit, 1);
        stored.applyChanges(schedule);
    }
    VKnetworking networking(folder.path());
    FakeClock clock;
    ManualTimers timers;
    testing::RecordingTimerWorld world;
    scanTimer timer(networking, world, clock, timers.factory());
    qint32 length = 0;
    qint32 unit = 0;
    EXPECT_FALSE(timer.getValues(length, unit)) << "off until the settings are notified";
    EXPECT_FALSE(timers.at(0).armed);

    for (const QString& key : {kScheduleScan, kLength, kUnit}) {
        networking.notifyClients(key);
    }
    EXPECT_TRUE(timer.getValues(length, unit));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(unit, 1);
    EXPECT_TRUE(timers.at(0).armed);
    networking.set(QStringLiteral("server"), true);
    EXPECT_TRUE(timer.getValues(length, unit)) << "other keys are not its business";
}

TEST(scanStarter, TheFirstScanComesOnce1SecondAfterStart) {
    ManualTimers timers;
    testing::RecordingTimerWorld world;
    scanStarter first(world, timers.factory());
    auto& driver = timers.at(0);
    EXPECT_TRUE(testing::armedOnceFor(driver, 1000));
    driver.fire();
    // The second firing must add nothing: the list still holds a single scan.
    driver.fire();
    EXPECT_EQ(world.calls, QStringList{"scan"});
}

TEST(autoMailDeleter, DeletesOldMail5MinutesAfterStartThenEvery12Hours) {
    ManualTimers timers;
    testing::RecordingTimerWorld world;
    autoMailDeleter deleter(world, timers.factory());
    auto& driver = timers.at(0);
    // 5 minutes are 5 * 60 * 1000 = 300000 ms.
    EXPECT_TRUE(testing::armedOnceFor(driver, 300000));
    for (int run = 1; run <= 3; ++run) {
        driver.fire();
        EXPECT_EQ(world.calls.size(), run);
        // Each run arms a new single shot of 12 * 3600 * 1000 = 43200000 ms, so the check is
        // repeated after every firing.
        EXPECT_TRUE(testing::armedOnceFor(driver, 43200000));
    }
}

TEST(rosterTimers, AFailingTickIsReportedUnderItsTimersNameAndTheTimersGoOn) {
    RecordingReportHost host;
    FakeClock clock;
    ManualTimers timers;
    testing::RecordingTimerWorld world;
    world.failing = true;
    QTemporaryDir folder;
    VKnetworking networking(folder.path());
    // The order of construction fixes both the index of each timer in timers and the order of the
    // reports checked below: scan timer 0, scan starter 1, mail deleter 2.
    scanTimer scheduled(networking, world, clock, timers.factory());
    scanStarter first(world, timers.factory());
    autoMailDeleter deleter(world, timers.factory());
    // Without this the scan timer would stay off and its tick would have nothing to fail at. No
    // length is stored, so the first tick is already due.
    networking.set(kScheduleScan, true);
    clock.advanceSeconds(60);
    for (std::size_t driver = 0; driver < timers.count(); ++driver) {
        timers.at(driver).fire();
    }
    // An assertion that stops the test, because the next lines index the list up to 2.
    ASSERT_EQ(host.shownReports.size(), 3);
    EXPECT_TRUE(host.shownReports[0].startsWith("OutOfBoundsException in scanTimer.action"));
    EXPECT_TRUE(host.shownReports[1].startsWith("OutOfBoundsException in scanStarter.action"));
    EXPECT_TRUE(host.shownReports[2].startsWith("OutOfBoundsException in autoMailDeleter.action"));
    EXPECT_TRUE(timers.at(0).armed);
    EXPECT_TRUE(testing::armedOnceFor(timers.at(2), 43200000))
        << "a failed deletion still arms the next";
}

} // namespace
} // namespace pax

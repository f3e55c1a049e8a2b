#include "roster/fullUpdateCoalescer.h"
#include "tests/support/ManualTimers.h"
#include "tests/support/RecordingReportHost.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pax {
namespace {

// The updates the coalescer gathers are asked for by peers' sightings: a failure of the one it
// sends later ends that round like one sent at once, never in the report that quits.
TEST(FullUpdateCoalescerTest, AFailedLaterSendEndsItsRoundWithoutAReport) {
    RecordingReportHost reports;
    ManualTimers timers;
    int sends = 0;
    fullUpdateCoalescer coalescer(
        [&] {
            if (++sends == 2) {
                throw std::runtime_error("store full");
            }
        },
        timers.factory());
    coalescer.request(); // at once
    coalescer.request(); // gathered for the window's end
    coalescer.request();
    EXPECT_EQ(sends, 1);
    timers.fireArmed(fullUpdateCoalescer::windowMilliseconds);
    EXPECT_EQ(sends, 2);
    EXPECT_TRUE(reports.shownReports.isEmpty());
    EXPECT_TRUE(reports.quitCodes.empty());
    coalescer.request(); // the next round goes out again
    timers.fireArmed(fullUpdateCoalescer::windowMilliseconds);
    EXPECT_EQ(sends, 3);
}

} // namespace
} // namespace pax

/*
 * Checks the text dateToString makes from seconds since the epoch, with a fake clock supplying the
 * present. Expected texts are built from localMoment and the format helpers, so they follow the
 * time zone and locale of the machine.
 */
#include "core/dateUtilities.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <limits>

namespace pax {
namespace {

using namespace dateUtilities;

TEST(DateToString, ZeroMeansTheClocksNow) {
    FakeClock clock;
    const QDateTime now = localMoment(clock.utcSeconds());
    EXPECT_EQ(dateToString(0, false, clock), shortDate(now) + ' ' + longTime(now));
    EXPECT_EQ(dateToString(0, true, clock), longDate(now) + ' ' + longTime(now));
    // Were the two forms equal, the flag's effect above could not be seen.
    EXPECT_NE(longDate(now), shortDate(now));
}

TEST(DateToString, GivenSecondsAreUTCSinceTheEpoch) {
    FakeClock clock;
    const qint64 seconds = 1000000000; // 2001-09-09 01:46:40 UTC
    const QDateTime moment = localMoment(seconds);
    EXPECT_EQ(moment.toUTC(), QDateTime(QDate(2001, 9, 9), QTime(1, 46, 40), Qt::UTC));
    // The fraction is dropped, not rounded: 1000000000.9 still shows second 40.
    EXPECT_EQ(dateToString(seconds + 0.9, false, clock),
              shortDate(moment) + ' ' + longTime(moment));
    EXPECT_TRUE(longTime(moment).contains(":40")) << "the long time shows seconds";
}

TEST(DateToString, ValuesThatAreNoDateGiveText) {
    FakeClock clock;
    // Neither NaN nor 1e300 fits a 64-bit count of seconds.
    for (double seconds : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300}) {
        EXPECT_FALSE(dateToString(seconds, false, clock).isEmpty());
    }
}

} // namespace
} // namespace pax

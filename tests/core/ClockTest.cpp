#include "core/Clock.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

// Every reading of the system clock is one time on its own scale: a wall reading with its
// fraction that strayed from the whole seconds would make sleep detection see gaps that are not
// there.
TEST(SystemClock, TheReadingsAgreeAndMoveForward) {
    const SystemClock clock;
    const qint64 before = clock.utcSeconds();
    const double wall = clock.wallSeconds();
    const qint64 after = clock.utcSeconds();
    EXPECT_GE(wall, double(before));
    EXPECT_LT(wall, double(after + 1));

    const qint64 ticks = clock.ticks();
    const qint64 micros = clock.microseconds();
    EXPECT_GT(ticks, 0);
    EXPECT_GE(clock.ticks(), ticks);
    EXPECT_GE(clock.microseconds(), micros);
}

} // namespace
} // namespace pax

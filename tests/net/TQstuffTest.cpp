#include "net/TQstuff.h"

#include "core/logger.h"
#include "tests/net/NetLogCapture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingLogField.h"
#include "tests/support/RecordingSystemLog.h"

#include <gtest/gtest.h>

namespace pax::testing {
namespace {

// A program that ends lets its logger go; the layer's log must not outlive it, while a logger
// that is not the layer's changes nothing.
TEST(TQstuff, ForgettingTheLayersLogStopsItsLinesAndAnotherLogChangesNothing) {
    NetLogCapture restore; // puts the module values back afterwards
    FakeClock clock;
    RecordingSystemLog systemLog;
    RecordingLogField field;
    logger mine(&systemLog, &clock);
    mine.logLevel = 6;
    const Registration showing = mine.attachEditField(&field);
    TQNinitializeNetworking(&mine);
    logger other(&systemLog, &clock);

    TQNforgetLog(&other);
    TQNlog(1, QStringLiteral("test"), QStringLiteral("first"));
    EXPECT_TRUE(field.text().contains(QStringLiteral("first")));

    TQNforgetLog(&mine);
    TQNlog(1, QStringLiteral("test"), QStringLiteral("second"));
    EXPECT_FALSE(field.text().contains(QStringLiteral("second")));
}

} // namespace
} // namespace pax::testing

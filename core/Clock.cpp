/*
 * Reads the system's clocks, each method in its own unit; all but utcSeconds() go through
 * nanosecondsOf().
 */
#include "core/Clock.h"

#include <QDateTime>

#include <ctime>

namespace pax {

namespace {

qint64 nanosecondsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

qint64 SystemClock::utcSeconds() const {
    return QDateTime::currentSecsSinceEpoch();
}

double SystemClock::wallSeconds() const {
    return double(nanosecondsOf(CLOCK_REALTIME)) / 1e9;
}

qint64 SystemClock::ticks() const {
    // Multiplying first keeps the fraction: 1.5 seconds give 90 ticks, where dividing first would
    // give 60.
    return nanosecondsOf(CLOCK_BOOTTIME) * 60 / 1000000000;
}

qint64 SystemClock::microseconds() const {
    return nanosecondsOf(CLOCK_MONOTONIC) / 1000;
}

const Clock& SystemClock::instance() {
    static const SystemClock clock;
    return clock;
}

} // namespace pax

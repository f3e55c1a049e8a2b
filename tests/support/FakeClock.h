#pragma once

#include "core/Clock.h"

namespace pax {

// A clock that stands still until a test moves it. The wall clock keeps microseconds, so a test
// can stand just either side of a whole-second boundary.
class FakeClock : public Clock {
public:
    qint64 utcSeconds() const override { return floorDiv(m_utcMicroseconds, 1000000); }
    double wallSeconds() const override { return double(m_utcMicroseconds) / 1e6; }
    qint64 ticks() const override { return m_microseconds * 60 / 1000000; }
    qint64 microseconds() const override { return m_microseconds; }

    // Sets the wall clock alone (forward or back), to the whole second.
    void setUtcSeconds(qint64 seconds) { m_utcMicroseconds = seconds * 1000000; }
    // Moves both the wall clock and the monotonic clock on.
    void advanceSeconds(qint64 seconds) { advanceMilliseconds(seconds * 1000); }
    void advanceMilliseconds(qint64 milliseconds) {
        m_utcMicroseconds += milliseconds * 1000;
        m_microseconds += milliseconds * 1000;
    }
    void advanceMicroseconds(qint64 microseconds) { m_microseconds += microseconds; }
    // Sets the wall clock forward or back, as a user does; the monotonic clock stays.
    void shiftWallMilliseconds(qint64 milliseconds) { m_utcMicroseconds += milliseconds * 1000; }

private:
    static qint64 floorDiv(qint64 value, qint64 divisor) {
        const qint64 quotient = value / divisor;
        return (value % divisor < 0) ? quotient - 1 : quotient;
    }

    qint64 m_utcMicroseconds = qint64(1700000000) * 1000000; // 2023-11-14 22:13:20 UTC
    qint64 m_microseconds = 0;
};

} // namespace pax

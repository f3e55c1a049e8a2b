#pragma once

#include "core/Clock.h"

namespace pax {

// A clock that stands still until a test moves it.
class FakeClock : public Clock {
public:
    qint64 utcSeconds() const override { return m_utcSeconds; }
    qint64 ticks() const override { return m_microseconds * 60 / 1000000; }
    qint64 microseconds() const override { return m_microseconds; }

    void setUtcSeconds(qint64 seconds) { m_utcSeconds = seconds; }
    // Moves both the wall clock and the monotonic clock on.
    void advanceSeconds(qint64 seconds) {
        m_utcSeconds += seconds;
        m_microseconds += seconds * 1000000;
    }
    void advanceMicroseconds(qint64 microseconds) { m_microseconds += microseconds; }

private:
    qint64 m_utcSeconds = 1700000000; // 2023-11-14 22:13:20 UTC
    qint64 m_microseconds = 0;
};

} // namespace pax

#pragma once

#include <QtGlobal>

namespace pax {

// Time as the system counts it. Owners hand a Clock to whatever needs the time, so tests can
// use a fake one and never wait.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time: whole UTC seconds since the Unix epoch (stored and sent dates).
    virtual qint64 utcSeconds() const = 0;
    // The same wall-clock time with its fraction (at least milliseconds), for gaps measured in
    // wall time where a whole second either way would change the verdict.
    virtual double wallSeconds() const = 0;
    // Sixtieths of a second since boot, from a monotonic clock that counts suspend too.
    virtual qint64 ticks() const = 0;
    // Microseconds from a monotonic clock (durations and unique stamps only).
    virtual qint64 microseconds() const = 0;
};

class SystemClock : public Clock {
public:
    qint64 utcSeconds() const override;
    double wallSeconds() const override;
    qint64 ticks() const override;
    qint64 microseconds() const override;

    // A process-wide instance for owners that were given no clock of their own.
    static const Clock& instance();
};

} // namespace pax

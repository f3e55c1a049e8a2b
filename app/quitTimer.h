#pragma once

#include "core/Timer.h"

#include <QtGlobal>

namespace pax {

class app;
class Clock;

// The bounded wait for the goodbyes to leave: every period it ends the program (final clean-up,
// then code 0) once the node's send queue is empty or the limit has passed. Starts itself; the
// application object must outlive it.
class quitTimer : public Timer {
public:
    static constexpr int periodMs = 33;
    // Sixtieths of a second the goodbyes may take (2.5 s).
    static constexpr qint64 limitTicks = 150;

    quitTimer(app& program, const Clock& clock, const timerDriverFactory& timers);

protected:
    void Event_Action() override;
    // 64-bit, from the monotonic tick clock: a 32-bit count would wrap after some 400 days of
    // uptime and end the wait at once or never.
    qint64 endTicks;

private:
    app& m_program;
    const Clock& m_clock;
};

} // namespace pax

/*
 * Ends the program once the goodbyes have left or the limit fixed at construction has passed; a
 * missing node or queue counts as nothing waiting.
 */
#include "app/quitTimer.h"

#include "app/app.h"
#include "core/Clock.h"
#include "net/TQconnQueue.h"
#include "node/TQnode.h"

namespace pax {

quitTimer::quitTimer(app& program, const Clock& clock, const timerDriverFactory& timers)
    : Timer(timers), endTicks(clock.ticks() + limitTicks), m_program(program), m_clock(clock) {
    setPeriod(periodMs);
    setMode(ModeMultiple);
}

void quitTimer::Event_Action() {
    const TQnode* node = m_program.node();
    const qsizetype waiting = node && node->sendQ() ? node->sendQ()->count() : 0;
    // The limit tick itself still waits: made at tick 1000, the timer gives up from tick 1151.
    if (waiting > 0 && m_clock.ticks() <= endTicks) {
        return;
    }
    setMode(ModeOff); // one ending, however many periods were already queued
    m_program.endAfterCleanup();
}

} // namespace pax

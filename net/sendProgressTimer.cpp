/*
 * Compares the clock's ticks with the last recorded progress on a repeating timer and aborts the
 * connection when the gap grows too wide. The connection is held weakly and locked only for the
 * abort, so the watchdog does not keep it alive.
 */
#include "net/sendProgressTimer.h"

#include "core/Clock.h"
#include "net/TQsendConn.h"

namespace pax {

sendProgressTimer::sendProgressTimer(std::weak_ptr<TQsendConn> owner, QString label,
                                     const Clock& clock)
    : m_lastFired(clock.ticks()), m_sendConnOwner(std::move(owner)), m_label(std::move(label)),
      m_clock(clock) {
    connect(&m_timer, &QTimer::timeout, this, &sendProgressTimer::Event_Action);
    m_timer.start(periodMilliseconds);
}

void sendProgressTimer::sendProgressFired() {
    m_lastFired = m_clock.ticks();
}

void sendProgressTimer::Event_Action() {
    // A gap of exactly 7200 ticks still passes; 7201 aborts.
    if (!m_timer.isActive() || m_clock.ticks() - m_lastFired <= allowedTicks) {
        return;
    }
    // Off before the abort, so a connection is aborted by its watchdog at most once.
    m_timer.stop();
    // The abort may release this watchdog; the flag makes watchdogDeleter defer the delete, so the
    // object still exists when the flag is cleared.
    m_ticking = true;
    if (const auto owner = m_sendConnOwner.lock()) {
        owner->abort();
    }
    m_ticking = false;
}

void watchdogDeleter::operator()(sendProgressTimer* watchdog) const {
    if (watchdog->isTicking()) {
        watchdog->deleteLater();
    } else {
        delete watchdog;
    }
}

} // namespace pax

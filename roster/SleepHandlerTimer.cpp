/*
 * Infers a sleep from the wall clock and brings the node back onto the network in two steps.
 * Event_Action compares the time of each tick with the one stored before and calls wakeFromSleep
 * on a large gap. That closes the listening side and arms the restart starter, which calls
 * starterGo when its delay is over. m_lastTime is the state carried from tick to tick.
 */
#include "roster/SleepHandlerTimer.h"

#include "core/Clock.h"
#include "core/reportFailures.h"
#include "net/TQstuff.h"
#include "roster/listeningSideControl.h"
#include "roster/networkScanRequests.h"
#include "roster/timerApplication.h"

namespace pax {

std::shared_ptr<SleepHandlerTimer> SleepHandlerTimer::create(listeningSideControl& listeningSide,
                                                             networkScanRequests& scans,
                                                             timerApplication& application,
                                                             const Clock& clock,
                                                             const timerDriverFactory& makeDriver) {
    return std::shared_ptr<SleepHandlerTimer>(
        new SleepHandlerTimer(listeningSide, scans, application, clock, makeDriver));
}

// Starting m_lastTime at the present time keeps the first tick from looking like a wake.
SleepHandlerTimer::SleepHandlerTimer(listeningSideControl& listeningSide,
                                     networkScanRequests& scans, timerApplication& application,
                                     const Clock& clock, const timerDriverFactory& makeDriver)
    : Timer(makeDriver), m_listeningSide(listeningSide), m_scans(scans), m_application(application),
      m_clock(clock), m_lookupStarter(makeDriver), m_lastTime(clock.wallSeconds()) {
    setPeriod(tickPeriod);
    setMode(ModeMultiple);
}

void SleepHandlerTimer::Event_Action() {
    reportFailures(QStringLiteral("SleepHandlerTimer.action"), [this] {
        const double now = m_clock.wallSeconds();
        // Ticks 60 s apart are normal; a gap of 300 s counts as a sleep, one of exactly 180 s does
        // not.
        const bool slept = now - m_lastTime > sleepGapSeconds;
        // Taken before the wake, so a wake that fails is not run again at every later tick.
        m_lastTime = now;
        if (slept) {
            wakeFromSleep();
        }
    });
}

void SleepHandlerTimer::wakeFromSleep() {
    TQNlog(6, QStringLiteral("SleepHandlerTimer"), QStringLiteral("waking from sleep"));
    m_listeningSide.close();
    m_lookupStarter.start(restartDelay, weak_from_this());
}

void SleepHandlerTimer::prepareForSleep() {}

void SleepHandlerTimer::starterGo() {
    m_listeningSide.startListening();
    // Set before the scan is asked for, because the end of a scan acts on the flag; if a scan is
    // already running, its end starts Bonjour.
    m_application.setStartBonjourAfterScan(true);
    m_scans.scanNetwork();
}

} // namespace pax

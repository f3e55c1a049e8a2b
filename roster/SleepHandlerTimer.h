#pragma once

#include "core/Timer.h"
#include "core/starter.h"
#include "roster/SleepHandler.h"

#include <memory>

namespace pax {

class Clock;
class listeningSideControl;
class networkScanRequests;
class timerApplication;

// Notices a sleep afterwards, from a gap of more than 180 s of wall-clock time between two of its
// 60-second ticks (setting the clock forward counts too, setting it back never does). A wake
// closes the listening side at once; 10 s later it listens again, has Bonjour start when the next
// scan ends and asks for a scan. Ticks from creation for its whole life. The listening side, the
// scans, the application and the clock must outlive it.
class SleepHandlerTimer : public Timer,
                          public SleepHandler,
                          public starterClient,
                          public std::enable_shared_from_this<SleepHandlerTimer> {
public:
    static constexpr int tickPeriod = 60000;
    static constexpr int restartDelay = 10000;
    static constexpr double sleepGapSeconds = 180.0;

    // Shared, since its restart starter holds it weakly. An empty factory gives the event loop's
    // timers: the tick's driver is made first, the restart starter's second.
    static std::shared_ptr<SleepHandlerTimer> create(listeningSideControl& listeningSide,
                                                     networkScanRequests& scans,
                                                     timerApplication& application,
                                                     const Clock& clock,
                                                     const timerDriverFactory& makeDriver = {});

    void wakeFromSleep() override;
    void prepareForSleep() override;
    void starterGo() override;

protected:
    SleepHandlerTimer(listeningSideControl& listeningSide, networkScanRequests& scans,
                      timerApplication& application, const Clock& clock,
                      const timerDriverFactory& makeDriver);
    void Event_Action() override;

private:
    listeningSideControl& m_listeningSide;
    networkScanRequests& m_scans;
    timerApplication& m_application;
    const Clock& m_clock;
    starter m_lookupStarter; // idle but in the 10 s after a wake
    double m_lastTime;       // wall-clock seconds of the latest tick, or of creation
};

} // namespace pax

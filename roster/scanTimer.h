#pragma once

#include "core/Registration.h"
#include "core/Timer.h"
#include "storage/prefsClient.h"

#include <optional>
#include <vector>

namespace pax {

class Clock;
class networkScanRequests;
class preferences;

// The scheduled network scan. It follows three keys of the network settings: "scheduleScan"
// switches its 60-second tick on and off, "scheduleScanTimelength" and "scheduleScanTimeUnit"
// (0 minutes, 1 hours, 2 days; any other unit never scans) give the interval. A tick scans when
// more than the interval has passed since the last scan this timer started (at the first tick
// after switching on, as none has yet). Switching off and on keeps that time. The scans and the
// clock must outlive it; its registrations end with it.
class scanTimer : public Timer, public prefsClient {
public:
    static constexpr int tickPeriod = 60000;

    // Off, registered with networking for the three keys; the owner then has networking notify
    // them, in that order, so that the timer takes up the stored schedule.
    scanTimer(preferences& networking, networkScanRequests& scans, const Clock& clock,
              const timerDriverFactory& makeDriver = {});

    // The interval length and unit last received, and whether scheduled scanning is on.
    bool getValues(qint32& length, qint32& unit) const;
    void prefChanged(const QString& key, const Variant& newValue, const Variant& oldValue) override;

protected:
    void Event_Action() override;

private:
    void doRegistration(preferences& networking);
    // Nothing for an unknown unit.
    std::optional<double> intervalSeconds() const;

    networkScanRequests& m_scans;
    const Clock& m_clock;
    qint32 m_myTimeLength = 0;
    qint32 m_myTimeUnit = 0;
    double m_lastScanTotalSeconds = 0; // wall-clock seconds of this timer's last scan
    std::vector<Registration> m_registrations;
};

} // namespace pax

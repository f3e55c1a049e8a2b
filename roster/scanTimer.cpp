/*
 * Turns the stored scan schedule into scan requests. prefChanged records the length and unit as
 * they arrive and switches the tick on or off. Event_Action then weighs the recorded interval
 * against the time of the last scan, so a new length or unit takes effect at the next tick.
 */
#include "roster/scanTimer.h"

#include "core/Clock.h"
#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "roster/networkScanRequests.h"
#include "storage/preferences.h"

namespace pax {

namespace {

const QString kScheduleScan = QStringLiteral("scheduleScan");
const QString kTimeLength = QStringLiteral("scheduleScanTimelength");
const QString kTimeUnit = QStringLiteral("scheduleScanTimeUnit");

} // namespace

scanTimer::scanTimer(preferences& networking, networkScanRequests& scans, const Clock& clock,
                     const timerDriverFactory& makeDriver)
    : Timer(makeDriver), m_scans(scans), m_clock(clock) {
    reportFailures(QStringLiteral("scanTimer.constructor"), [&] {
        setMode(ModeOff);
        setPeriod(tickPeriod);
        doRegistration(networking);
    });
}

void scanTimer::doRegistration(preferences& networking) {
    reportFailures(QStringLiteral("scanTimer.doRegistration"), [&] {
        for (const QString& key : {kScheduleScan, kTimeLength, kTimeUnit}) {
            m_registrations.push_back(networking.registerPrefClientScoped(this, key));
        }
    });
}

// Length and unit are filled in even while scanning is off; the result alone tells whether the
// schedule runs.
bool scanTimer::getValues(qint32& length, qint32& unit) const {
    return reportFailures(QStringLiteral("scanTimer.getValues"), false, [&] {
        length = m_myTimeLength;
        unit = m_myTimeUnit;
        return mode() == ModeMultiple;
    });
}

void scanTimer::prefChanged(const QString& key, const Variant& newValue, const Variant&) {
    reportFailures(QStringLiteral("scanTimer.prefChanged"), [&] {
        if (textEquals(key, kScheduleScan)) {
            // Nothing else changes: the interval still counts from this timer's last scan.
            setMode(newValue.toBoolean() ? ModeMultiple : ModeOff);
        } else if (textEquals(key, kTimeLength)) {
            m_myTimeLength = newValue.toInteger();
        } else if (textEquals(key, kTimeUnit)) {
            m_myTimeUnit = newValue.toInteger();
        }
    });
}

// The factors are doubles, so a long interval does not overflow 32 bits: 30000 days are 2592000000
// s, above the qint32 maximum of 2147483647.
std::optional<double> scanTimer::intervalSeconds() const {
    switch (m_myTimeUnit) {
    case 0:
        return m_myTimeLength * 60.0;
    case 1:
        return m_myTimeLength * 3600.0;
    case 2:
        return m_myTimeLength * 86400.0;
    default:
        return std::nullopt;
    }
}

void scanTimer::Event_Action() {
    reportFailures(QStringLiteral("scanTimer.action"), [this] {
        const double now = m_clock.wallSeconds();
        const std::optional<double> interval = intervalSeconds();
        // Length 2 with unit 1 gives 7200 s: the first tick more than 7200 s after the last scan
        // starts the next.
        if (interval && *interval < now - m_lastScanTotalSeconds) {
            // Stored before the request, so a scan that fails to start waits a full interval
            // instead of being tried again at the next tick.
            m_lastScanTotalSeconds = now;
            m_scans.scanNetwork();
        }
    });
}

} // namespace pax

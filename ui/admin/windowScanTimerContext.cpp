/*
 * Passes three requests from the Scan Timer window straight to the scan timer, the network
 * preferences and the application's beeper, keeping no values itself.
 */
#include "ui/admin/windowScanTimerContext.h"

#include "controls/beeper.h"
#include "roster/scanTimer.h"
#include "storage/preferences.h"

namespace pax {

bool appScanTimerContext::scanTimerValues(qint32& length, qint32& unit) const {
    return m_timer.getValues(length, unit);
}

void appScanTimerContext::applyNetworkingChanges(const hash& changes) {
    m_networking.applyChanges(changes);
}

beeper& appScanTimerContext::keyBeeper() {
    return applicationBeeper();
}

} // namespace pax

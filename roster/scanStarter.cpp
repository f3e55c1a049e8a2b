/*
 * Arms a single-shot timer on construction; its one tick asks for a network scan, inside
 * reportFailures because it runs on the event loop.
 */
#include "roster/scanStarter.h"

#include "core/reportFailures.h"
#include "roster/networkScanRequests.h"

namespace pax {

scanStarter::scanStarter(networkScanRequests& scans, const timerDriverFactory& makeDriver)
    : Timer(makeDriver), m_scans(scans) {
    setPeriod(delay);
    setMode(ModeSingle);
}

void scanStarter::Event_Action() {
    reportFailures(QStringLiteral("scanStarter.action"), [this] { m_scans.scanNetwork(); });
}

} // namespace pax

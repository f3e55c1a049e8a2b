#include "roster/autoMailDeleter.h"

#include "core/reportFailures.h"
#include "roster/timerApplication.h"

namespace pax {

autoMailDeleter::autoMailDeleter(timerApplication& application,
                                 const timerDriverFactory& makeDriver)
    : Timer(makeDriver), m_application(application) {
    setPeriod(firstDelay);
    setMode(ModeSingle);
}

void autoMailDeleter::Event_Action() {
    reportFailures(QStringLiteral("autoMailDeleter.action"),
                   [this] { m_application.autoDeleteOldMail(); });
    // Armed again whatever the deletion did, so one failed run does not end the clean-up.
    setPeriod(laterDelay);
    setMode(ModeSingle);
}

} // namespace pax

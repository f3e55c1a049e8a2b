#include "roster/PXTmessenger.h"

// Roster operations whose bodies are still to come; these versions do nothing.

namespace pax {

void PXTmessenger::handleControlMailUpdateSettingByName(TQmessage&) {}
void PXTmessenger::setUpNewDest(TQdestination&, const QString&, const QString&, const QString&,
                                const QString&, const QString&, const QString&) {}
void PXTmessenger::doNotification(const QString&) {}
void PXTmessenger::setUpNewDest(TQdestination&, const TQdestination&) {}

} // namespace pax

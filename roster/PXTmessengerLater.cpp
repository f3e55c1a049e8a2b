#include "roster/PXTmessenger.h"

// Roster operations whose bodies are still to come; these versions do nothing.

namespace pax {

void PXTmessenger::removeFromDoNotProxyLists(const QString&) {}
void PXTmessenger::pushNameList() {}

} // namespace pax

#include "ui/main/plainNamePrompt.h"

namespace pax {

bool plainNamePrompt::askForName(QString&, const QString&) { return false; }

} // namespace pax

/*
 * Turns a yes-or-no question into one note alert and returns the alert's result.
 */
#include "app/alertQuestions.h"

#include "controls/SystemAlerts.h"

namespace pax {

bool messageBoxQuestions::askYesNo(const QString& error, const QString& explanation) {
    return SystemAlerts::SystemAlert(SystemAlerts::kNote, error, explanation, false);
}

} // namespace pax

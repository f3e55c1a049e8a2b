#include "app/alertQuestions.h"

namespace pax {

bool messageBoxQuestions::askYesNo(const QString&, const QString&) {
    return false;
}

} // namespace pax

/*
 * Passes calls on as signals, leaving selection and status handling to whoever is connected.
 */
#include "controls/destsListBox.h"

namespace pax {

bool destsListBox::_EditSelectAll_Action() {
    Q_EMIT doSelectAll();
    return false;
}

void destsListBox::doStatusChange() {
    Q_EMIT statusChange();
}

void destsListBox::doSingleClick(int row) {
    Q_EMIT verifiedSingleClick(row);
}

} // namespace pax

/*
 * Enables Select All whenever asked and carries it out with a cursor spanning the document.
 */
#include "controls/EditFieldSelectAllable.h"

#include "controls/ListBoxSelectAllable.h"

#include <QTextCursor>

namespace pax {

void EditFieldSelectAllable::enableMenuItems(menuItemEnabler& items) {
    items.enableItem(kEditSelectAll);
}

bool EditFieldSelectAllable::menuItemAction(const QString& itemName) {
    // The action runs only when the name matches; its own false makes the result false either way.
    return isSelectAllItem(itemName) && _EditSelectAll_Action();
}

bool EditFieldSelectAllable::_EditSelectAll_Action() {
    QTextCursor cursor(document());
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    return false;
}

} // namespace pax

/*
 * Answers the Edit menu's Select All for a table: one method offers the item, the other matches
 * its name and selects whole rows through the selection model.
 */
#include "controls/ListBoxSelectAllable.h"

#include <QItemSelectionModel>

namespace pax {

void ListBoxSelectAllable::enableMenuItems(menuItemEnabler& items) {
    if (!ignoreSelectAll && rowCount() > 0) {
        items.enableItem(kEditSelectAll);
    }
}

bool ListBoxSelectAllable::menuItemAction(const QString& itemName) {
    return isSelectAllItem(itemName) && _EditSelectAll_Action();
}

bool ListBoxSelectAllable::_EditSelectAll_Action() {
    const int rows = rowCount();
    if (rows == 0 || columnCount() == 0 || selectionMode() == NoSelection) {
        return false;
    }
    // Selecting each row in turn leaves a single-selection list on its last row alone.
    const bool single = selectionMode() == SingleSelection;
    // With 4 rows, a single-selection list gets the range 3 to 3, the other modes 0 to 3.
    const QItemSelection all(model()->index(single ? rows - 1 : 0, 0),
                             model()->index(rows - 1, columnCount() - 1));
    // ClearAndSelect drops the old row, so single selection never holds two.
    selectionModel()->select(
        all, (single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                 QItemSelectionModel::Rows);
    return false;
}

} // namespace pax

#pragma once

#include "controls/menuCommandTarget.h"

#include <QTableWidget>

namespace pax {

// A list whose Edit > Select All selects every row while it has the focus.
class ListBoxSelectAllable : public QTableWidget, public menuCommandTarget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

    // true: Select All stays disabled whatever the rows.
    bool ignoreSelectAll = false;

    // Enables "EditSelectAll" while there is a row and Select All is not ignored.
    void enableMenuItems(menuItemEnabler& items) override;
    // Answers "EditSelectAll"; the command is never marked consumed.
    bool menuItemAction(const QString& itemName) override;

    // Adds every row to the selection (a single-selection list ends on the last row); false.
    virtual bool _EditSelectAll_Action();
};

// The menu-bar item every select-all control answers.
inline const QString kEditSelectAll = QStringLiteral("EditSelectAll");
inline bool isSelectAllItem(const QString& itemName) {
    return itemName.compare(kEditSelectAll, Qt::CaseInsensitive) == 0;
}

} // namespace pax

#pragma once

#include "controls/menuCommandTarget.h"

#include <QPlainTextEdit>

namespace pax {

// A multi-line text field whose Edit > Select All is enabled whenever it has the focus, read-only
// or not, empty or not.
class EditFieldSelectAllable : public QPlainTextEdit, public menuCommandTarget {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    void enableMenuItems(menuItemEnabler& items) override;
    // Answers "EditSelectAll"; the command is never marked consumed.
    bool menuItemAction(const QString& itemName) override;

    // Selects the whole text (an empty field: start 0, length 0); false.
    bool _EditSelectAll_Action();
};

} // namespace pax

/*
 * Replaces column 0's text with its tag only after the base class has run, which would overwrite
 * it.
 */
#include "ui/admin/usersNameDelegate.h"

namespace pax {

void usersNameDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == 0) {
        option->text = index.data(kTagRole).toString();
    }
}

} // namespace pax

#pragma once

#include <QStyledItemDelegate>

namespace pax {

// Draws column 0 of the Users list with the text kept in its tag (Qt::UserRole), as plain text,
// in place of the cell's own text; its check box as usual. Other columns as usual.
class usersNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kTagRole = Qt::UserRole;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace pax

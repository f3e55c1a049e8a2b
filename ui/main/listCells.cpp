/*
 * Reads and writes the cells of a table whose items may not exist yet. Reads go through data,
 * which treats a missing item as an invalid value and creates nothing. Writes first compare with
 * what is held and reach cell, which creates the item, only when something has to change.
 */
#include "ui/main/listCells.h"

#include <QItemSelectionModel>
#include <QTableWidget>

namespace pax::listCells {

namespace {

// The item is made on the first write; setItem hands its ownership to the table.
QTableWidgetItem& cell(QTableWidget& list, int row, int column) {
    QTableWidgetItem* item = list.item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        // Names and notes come from peers: shown as they are, never edited in place.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        list.setItem(row, column, item);
    }
    return *item;
}

QVariant data(const QTableWidget& list, int row, int column, int role) {
    const QTableWidgetItem* item = list.item(row, column);
    return item == nullptr ? QVariant() : item->data(role);
}

void setData(QTableWidget& list, int row, int column, int role, const QVariant& value) {
    const QVariant held = data(list, row, column, role);
    // Equal means both invalid, or both valid with the same value. Clearing a tag on a cell that
    // has no item therefore ends here and creates none.
    if (held.isValid() == value.isValid() && (!value.isValid() || held == value)) {
        return;
    }
    cell(list, row, column).setData(role, value);
}

} // namespace

QString text(const QTableWidget& list, int row, int column) {
    return data(list, row, column, Qt::DisplayRole).toString();
}

void setText(QTableWidget& list, int row, int column, const QString& text) {
    // A missing item also reads as empty text, so the null check is what lets an empty text still
    // create the cell. The parameter hides the function of the same name, hence the qualified
    // call.
    if (listCells::text(list, row, column) == text && list.item(row, column) != nullptr) {
        return;
    }
    cell(list, row, column).setText(text);
}

QVariant tag(const QTableWidget& list, int row, int column) {
    return data(list, row, column, tagRole);
}

void setTag(QTableWidget& list, int row, int column, const QVariant& tag) {
    setData(list, row, column, tagRole, tag);
}

void setPicture(QTableWidget& list, int row, const QIcon& picture) {
    const QVariant held = data(list, row, 0, Qt::DecorationRole);
    if (picture.isNull()) {
        // Removal stores an invalid QVariant, not a null icon, since hasPicture tests only for
        // validity.
        if (held.isValid()) {
            cell(list, row, 0).setData(Qt::DecorationRole, QVariant());
        }
        return;
    }
    // QIcon has no equality operator; the cache key is the same for copies of one icon, so setting
    // such a copy again changes nothing.
    if (held.isValid() && held.value<QIcon>().cacheKey() == picture.cacheKey()) {
        return;
    }
    cell(list, row, 0).setData(Qt::DecorationRole, picture);
}

bool hasPicture(const QTableWidget& list, int row) {
    return data(list, row, 0, Qt::DecorationRole).isValid();
}

// True only when the row is selected in all its columns.
bool isSelected(const QTableWidget& list, int row) {
    const QItemSelectionModel* selection = list.selectionModel();
    return selection != nullptr && selection->isRowSelected(row, QModelIndex());
}

void setSelected(QTableWidget& list, int row, bool selected) {
    if (isSelected(list, row) == selected || list.columnCount() == 0) {
        return;
    }
    // The Rows flag widens the first cell's index to the whole row. Without a Clear flag the other
    // rows keep their selection.
    const QModelIndex index = list.model()->index(row, 0);
    list.selectionModel()->select(
        index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                   QItemSelectionModel::Rows);
}

} // namespace pax::listCells

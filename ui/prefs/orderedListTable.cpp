/*
 * Shows entries as whole rows that the user reorders by dragging or sorts by clicking a heading.
 * Text and tag sit together in a cell's item, so moving or sorting rows carries both along. A drop
 * ends in moveRow, which takes the items out, shifts the row and puts them back. Cells are drawn
 * by a delegate that first offers the text to the owner's cellTextPaint hook, and through sortable
 * the owner can refuse a heading click.
 */
#include "ui/prefs/orderedListTable.h"

#include "ui/main/rosterRowDelegate.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace pax {

namespace {

// A cell whose tag travels with it through moves and sorts.
class taggedItem : public QTableWidgetItem {
public:
    taggedItem() : QTableWidgetItem(UserType) {}
    // Qt copies an item through clone; without this the copy would be a plain item and its tag
    // would be lost.
    QTableWidgetItem* clone() const override { return new taggedItem(*this); }
    Variant tag;
};

// Draws each cell's text as plain text in the pen that the list's hook leaves (a selected row in
// the highlighted text colour).
class cellTextDelegate : public QStyledItemDelegate {
public:
    // The list is also the delegate's parent, so Qt deletes the delegate with it and the reference
    // stays good.
    explicit cellTextDelegate(orderedListTable& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        const QString text = panel.text;
        // With the text emptied, the style paints only the rest of the cell, such as background
        // and selection; the text kept above is drawn once, below.
        panel.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) {
            style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);
        }
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        const bool drawn =
            m_list.cellTextPaint && m_list.cellTextPaint(*painter, index.row(), index.column());
        if (!drawn) {
            // The hook's colour, but on a selected row the desktop's highlighted text colour.
            painter->setPen(cellTextColour(option, painter->pen().color()));
            // Four pixels stay free at each side, so column 0 at its 120 pixels leaves 112 for the
            // text before it is cut with an ellipsis.
            const QRect area = option.rect.adjusted(4, 0, -4, 0);
            painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        }
        painter->restore();
    }

private:
    orderedListTable& m_list;
};

} // namespace

orderedListTable::orderedListTable(QWidget* parent) : QTableWidget(0, 2, parent) {
    setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Text")});
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 120);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(true);
    setItemDelegate(new cellTextDelegate(*this));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { headingClicked(column); });
}

QString orderedListTable::cellText(qsizetype row, int column) const {
    const QTableWidgetItem* cell = item(int(row), column);
    return cell ? cell->text() : QString();
}

Variant orderedListTable::cellTag(qsizetype row, int column) const {
    const auto* cell = dynamic_cast<const taggedItem*>(item(int(row), column));
    return cell ? cell->tag : Variant();
}

QTableWidgetItem& orderedListTable::itemAt(qsizetype row, int column) {
    QTableWidgetItem* cell = item(int(row), column);
    if (!cell) {
        cell = new taggedItem;
        setItem(int(row), column, cell);
    }
    return *cell;
}

qsizetype orderedListTable::addRow(const QString& name) {
    const int row = QTableWidget::rowCount();
    insertRow(row);
    for (int column = 0; column < columnCount(); ++column) {
        itemAt(row, column);
    }
    setCellText(row, 0, name);
    return row;
}

void orderedListTable::setCellText(qsizetype row, int column, const QString& text) {
    itemAt(row, column).setText(text);
}

void orderedListTable::setCellTag(qsizetype row, int column, const Variant& tag) {
    if (auto* cell = dynamic_cast<taggedItem*>(&itemAt(row, column))) {
        cell->tag = tag;
        // Qt repaints for a changed text but knows nothing of the tag, which cellTextPaint may
        // draw from.
        viewport()->update();
    }
}

qsizetype orderedListTable::selectedRow() const {
    const QList<QTableWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : chosen.constFirst()->row();
}

void orderedListTable::selectRow(qsizetype row) {
    if (row < 0) {
        clearSelection();
        setCurrentItem(nullptr);
    } else {
        setCurrentCell(int(row), 0);
        QTableWidget::selectRow(int(row));
    }
}

void orderedListTable::moveRow(qsizetype from, qsizetype to) {
    const qsizetype n = rowCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) {
        return;
    }
    QList<QTableWidgetItem*> cells;
    for (int column = 0; column < columnCount(); ++column) {
        // The items are taken out first because removeRow deletes those still in the row.
        cells << takeItem(int(from), column);
    }
    removeRow(int(from));
    // The target counts places after the removal: in A, B, C, D, moving row 0 to 2 leaves B, C, D
    // and then gives B, C, A, D.
    insertRow(int(to));
    for (int column = 0; column < columnCount(); ++column) {
        setItem(int(to), column, cells[column]);
    }
    selectRow(to);
}

void orderedListTable::headingClicked(int column) {
    if (sortable && !sortable()) {
        return;
    }
    // Both columns share one order that turns after each sort: the first click sorts ascending,
    // the second descending, even on the other heading.
    sortItems(column, m_nextOrder);
    m_nextOrder = m_nextOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

// Only rows of this list are dropped, and they are moved here rather than copied by Qt, whose
// own move between rows of a table overwrites the cells it lands on.
void orderedListTable::dropEvent(QDropEvent* event) {
    const qsizetype from = selectedRow();
    if (event->source() != this || from < 0) {
        event->ignore();
        return;
    }
    const int at = rowAt(event->position().toPoint().y());
    // A drop below the last row has no row under it; rowAt gives -1, and the dragged row goes to
    // the end.
    moveRow(from, at < 0 ? rowCount() - 1 : at);
    // Qt clears the dragged cells after a drag that ends as a move. Reported as a copy, the row
    // stays as moveRow left it.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace pax

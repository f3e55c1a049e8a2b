/*
 * Turns mouse moves into MouseOverCell signals. Each move is mapped to the list's own coordinates,
 * then Event_MouseMove finds the cell through inColumn and inRow. Tracking has to be on, since Qt
 * otherwise reports moves only while a button is held.
 */
#include "ui/main/lbKnownCell.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <cmath>

namespace pax {

lbKnownCell::lbKnownCell(QWidget* parent) : destsListBox(parent) {
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    horizontalHeader()->setMouseTracking(true);
    horizontalHeader()->installEventFilter(this);
}

// Walks the columns in visual order but returns the logical index, so moved columns still resolve.
// With viewport x 0 and a scroll offset of 30, widths 55 and 70 end at 25 and 95, so x 40 gives
// the second column.
int lbKnownCell::inColumn(int x) const {
    const QHeaderView& header = *horizontalHeader();
    int right = viewport()->x() - horizontalOffset();
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (header.isSectionHidden(column)) {
            continue;
        }
        right += header.sectionSize(column);
        if (x < right) {
            return column;
        }
    }
    return 0;
}

int lbKnownCell::inRow(int y) const {
    const int top = viewport()->y();
    if (y < top) {
        return firstVisibleRow() - 1;
    }
    // Counts in rows of one height: top 20, height 18, first visible row 5 and y 60 give floor(40
    // / 18) = 2, so row 7.
    return static_cast<int>(std::floor(double(y - top) / rowHeight())) + firstVisibleRow();
}

void lbKnownCell::Event_MouseMove(int x, int y) {
    const int column = inColumn(x);
    const int row = inRow(y);
    if (column >= 0 && column <= columnCount() && row >= 0 && row <= rowCount()) {
        Q_EMIT MouseOverCell(row, column);
    }
}

void lbKnownCell::mouseMoveEvent(QMouseEvent* event) {
    const QPoint inList = viewport()->mapTo(this, event->position().toPoint());
    Event_MouseMove(inList.x(), inList.y());
    destsListBox::mouseMoveEvent(event);
}

bool lbKnownCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader() && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QPoint inList = horizontalHeader()->mapTo(this, move->position().toPoint());
        Event_MouseMove(inList.x(), inList.y());
    }
    return destsListBox::eventFilter(watched, event);
}

// At least 1, because inRow divides by it.
int lbKnownCell::rowHeight() const {
    return std::max(1, verticalHeader()->defaultSectionSize());
}

// rowAt takes viewport coordinates, so 0 is the line just below the heading; its -1 for an empty
// list becomes 0.
int lbKnownCell::firstVisibleRow() const {
    const int row = rowAt(0);
    return row < 0 ? 0 : row;
}

} // namespace pax

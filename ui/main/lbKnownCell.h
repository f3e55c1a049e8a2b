#pragma once

#include "controls/destsListBox.h"

namespace pax {

// The roster's list: it follows the mouse itself (its window sees no mouse moves) and reports
// the row and column under it with MouseOverCell. Positions are in the list's own coordinates,
// its heading included.
class lbKnownCell : public destsListBox {
    Q_OBJECT
public:
    explicit lbKnownCell(QWidget* parent = nullptr);

    // The column under x, counting the columns' laid-out widths; 0 at or past the last edge.
    int inColumn(int x) const;
    // The row under y: the heading is the row just above the first visible one (-1 unscrolled).
    int inRow(int y) const;
    // Raises MouseOverCell when the column lies in 0..columnCount and the row in 0..rowCount
    // (the count itself included: the line just below the last row means no row).
    void Event_MouseMove(int x, int y);

Q_SIGNALS:
    void MouseOverCell(int row, int column);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowHeight() const;
    int firstVisibleRow() const;
};

} // namespace pax

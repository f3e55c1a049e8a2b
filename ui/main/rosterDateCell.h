#pragma once

#include <QString>
#include <QTableWidgetItem>

class QTableWidget;

namespace pax {

// A Date cell of the roster. Its tag (listCells::tagRole) is the "+d" text as stored; the text
// it shows, the last change in local time, is made from the tag when it is first asked for after
// the tag changed. So a row's date is formatted once per change, when it is shown or read, and a
// refill formats none.
class rosterDateCell : public QTableWidgetItem {
public:
    rosterDateCell();
    // The Date cell of the row, made anew when the row has none or one of another kind.
    template <class Cell = rosterDateCell>
    static Cell& at(QTableWidget& list, int row, int column) {
        if (auto* held = dynamic_cast<Cell*>(list.item(row, column))) {
            return *held;
        }
        auto* made = new Cell;
        list.setItem(row, column, made);
        return *made;
    }

    QVariant data(int role) const override;
    QTableWidgetItem* clone() const override { return new rosterDateCell(*this); }

protected:
    rosterDateCell(const rosterDateCell&) = default;

private:
    // The tag the text was made from, and that text.
    mutable QString m_shownFor;
    mutable QString m_shown;
    mutable bool m_made = false;
};

} // namespace pax

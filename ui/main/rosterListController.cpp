#include "ui/main/rosterListController.h"

#include "controls/destsListBox.h"
#include "ui/main/listCells.h"
#include "ui/main/rosterDateCell.h"

#include <QTableWidgetItem>

namespace pax {

namespace {

// A Date cell: Qt's sort asks the cells themselves for their order.
class dateCell : public rosterDateCell {
public:
    dateCell() = default;
    QTableWidgetItem* clone() const override { return new dateCell(*this); }
    bool operator<(const QTableWidgetItem& other) const override {
        return rosterListController::compareDates(data(listCells::tagRole),
                                                  other.data(listCells::tagRole)) < 0;
    }
};

} // namespace

int rosterListController::compareDates(const QVariant& first, const QVariant& second) {
    const int order = first.toString().compare(second.toString(), Qt::CaseSensitive);
    return order > 0 ? 1 : (order < 0 ? -1 : 0);
}

// The refill has the list's sorting off, so a new cell stays in its row.
void rosterListController::setRowData(const TQdestination& entry, qint32 row) {
    rosterDateCell::at<dateCell>(theList, row, kColumnDate);
    HVdestsListBoxHandler::setRowData(entry, row);
}

} // namespace pax

/*
 * Adds status, notes and date columns to the name rows that the base controller keeps, and reports
 * the totals to a count line. The base decides when a row is written and calls setRowData for it;
 * the count line follows each refill and each availability change. Until setCountLine supplies a
 * target, these updates do nothing.
 */
#include "ui/main/HVdestsListBoxHandler.h"

#include "controls/destsListBox.h"
#include "core/TextCompare.h"
#include "core/hash.h"
#include "node/TQdestination.h"
#include "roster/HVstatus.h"
#include "ui/main/listCells.h"
#include "ui/main/rosterCountLine.h"
#include "ui/main/rosterDateCell.h"

#include <QColor>

namespace pax {

namespace {

const QString kStatusKey = QStringLiteral("+t");
const QString kNotesKey = QStringLiteral("+n");
const QString kDateKey = QStringLiteral("+d");
constexpr int kRosterColumns = 4;

} // namespace

HVdestsListBoxHandler::HVdestsListBoxHandler(destsListBox& list, TQdestinationList& directory,
                                             const hash* statusList, bool showOnOff,
                                             bool sortByLastName, availabilityPictures pictures)
    : TQdestsListBoxHandler(list, directory, showOnOff, sortByLastName, std::move(pictures)),
      m_statusList(statusList) {
    // Moves the base's name column from 0 to 1. This has to be done before setUp runs the first
    // refill, which files and tags the cells of that column.
    kColumnUser = kColumnName;
    if (theList.columnCount() < kRosterColumns) {
        theList.setColumnCount(kRosterColumns);
    }
}

void HVdestsListBoxHandler::destinationStatusChanged(const QString& name, const QString& status) {
    // The base goes first because it adjusts the number of available rows that setStatusText then
    // prints.
    TQdestsListBoxHandler::destinationStatusChanged(name, status);
    theList.viewport()->update();
    setStatusText();
}

void HVdestsListBoxHandler::destinationDataChanged(TQdestinationList& from, const QString& name) {
    TQdestsListBoxHandler::destinationDataChanged(from, name);
    if (m_countLine != nullptr && textEquals(name, myname())) {
        m_countLine->statusSetMenusChecked();
    }
}

void HVdestsListBoxHandler::setCountLine(rosterCountLine* countLine) {
    m_countLine = countLine;
    setStatusText();
}

void HVdestsListBoxHandler::setRowData(const TQdestination& entry, qint32 row) {
    const QString status = entry.getData(kStatusKey);
    listCells::setText(theList, row, kColumnStatus, status);
    listCells::setText(theList, row, kColumnNotes, entry.getData(kNotesKey));
    // A status naming no choice leaves the cell without a colour, as on a new row.
    QVariant colour;
    if (m_statusList != nullptr) {
        if (const auto choice = m_statusList->get(status).objectAs<HVstatus>()) {
            colour = QColor(choice->theColor.red, choice->theColor.green, choice->theColor.blue);
        }
    }
    // Written even when no colour was found: a reused row would otherwise keep the colour of the
    // user it showed before.
    listCells::setTag(theList, row, kColumnStatus, colour);
    rosterDateCell::at(theList, row, kColumnDate);
    listCells::setTag(theList, row, kColumnDate, entry.getData(kDateKey));
}

QString HVdestsListBoxHandler::countText() const {
    // With 12 rows of which 5 are tagged "1", this gives "12 users (5 online)".
    return QStringLiteral("%1 users (%2 online)").arg(rowCount()).arg(availableRows());
}

void HVdestsListBoxHandler::setStatusText() {
    if (m_countLine == nullptr) {
        return;
    }
    m_countLine->setStatusText(countText());
    m_countLine->statusSetMenusChecked();
}

} // namespace pax

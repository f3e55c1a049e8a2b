/*
 * Mirrors a user directory into a table and answers questions about its selection. Directory calls
 * take one of two paths: a general refresh starts a zero-length timer that ends in one full
 * refill, while a change to one user finds his row through an index of name cells and writes only
 * that row. The refill rebuilds the index and the count of available rows together, and later tag
 * changes adjust that count. The selection methods read the table itself, so they work on whatever
 * rows it shows at that moment.
 */
#include "ui/main/TQdestsListBoxHandler.h"

#include "controls/destsListBox.h"
#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "node/TQdestinationList.h"
#include "ui/main/listCells.h"

#include <QSet>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableWidgetItem>

namespace pax {

namespace {

const QString kAvailable = QStringLiteral("1");
const QString kUnavailable = QStringLiteral("2");
const QString kDash = QStringLiteral("3");
const QString kHidden = QStringLiteral("h");
const QChar kSeparator = u';';

// Splits a joined text into a set of case-folded names, dropping empty parts and duplicates:
// "Ann;;ANN;Bob" gives two entries.
QSet<QString> foldedNames(const QString& joined) {
    QSet<QString> names;
    for (const QString& name : joined.split(kSeparator, Qt::SkipEmptyParts)) {
        names.insert(foldedKey(name));
    }
    return names;
}

} // namespace

// A name cell: it leaves the controller's index when the list deletes it, so the index never
// points at a deleted cell.
class TQdestsListBoxHandler::userCell : public QTableWidgetItem {
public:
    explicit userCell(const std::shared_ptr<rowIndex>& index) : m_index(index) {
        // Names come from peers: shown as they are, never edited in place.
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // The cell belongs to the table and may outlive the controller. The weak pointer then no
    // longer locks, and the destructor touches nothing.
    ~userCell() override {
        if (const auto index = m_index.lock()) {
            index->remove(m_filedUnder, this);
        }
    }
    userCell(const userCell&) = delete;
    userCell& operator=(const userCell&) = delete;
    // False for a cell whose controller is gone, since its expired pointer locks to null, and for
    // a cell of another controller.
    bool belongsTo(const std::shared_ptr<rowIndex>& index) const { return m_index.lock() == index; }
    // Files the cell in the index under the hash of name, its text.
    void fileUnder(const QString& name) {
        // The hash is remembered because removal must look under the same key, even if the cell's
        // text has been changed since. An earlier filing is not taken back here, so the index has
        // to be cleared before cells are filed again.
        m_filedUnder = foldedKeyHash(name);
        if (const auto index = m_index.lock()) {
            index->insert(m_filedUnder, this);
        }
    }

private:
    std::weak_ptr<rowIndex> m_index;
    size_t m_filedUnder = 0;
};

TQdestsListBoxHandler::TQdestsListBoxHandler(destsListBox& list, TQdestinationList& directory,
                                             bool showOnOff, bool sortByLastName,
                                             availabilityPictures pictures)
    : theList(list), directory(directory), showOnOff(showOnOff), sortByLastName(sortByLastName),
      pictures(std::move(pictures)) {
    // Single shot with interval 0: the timer fires once when control is back in the event loop,
    // after the calls that asked for a refill have returned.
    m_refillTimer.setSingleShot(true);
    m_refillTimer.setInterval(0);
    QObject::connect(&m_refillTimer, &QTimer::timeout, [this] { refillNow(); });
}

TQdestsListBoxHandler::~TQdestsListBoxHandler() = default;

void TQdestsListBoxHandler::setUp() {
    reportFailures(QStringLiteral("TQdestsListBoxHandler"), [this] {
        // Registering comes before the fill; a refresh that arrives in between only starts the
        // timer, which refillNow stops again.
        m_registration = directory.registerDestinationStatusClientScoped(this);
        refillNow();
    });
}

void TQdestsListBoxHandler::cleanup() {
    // Both steps are needed: without the reset the directory would go on calling, and a refill
    // already due would still read the directory after this returns.
    m_registration.reset();
    m_refillTimer.stop();
}

void TQdestsListBoxHandler::destinationStatusRefresh(TQdestinationList&, const QString&) {
    scheduleRefill();
}

void TQdestsListBoxHandler::scheduleRefill() {
    if (!m_refillTimer.isActive()) {
        m_refillTimer.start();
    }
}

void TQdestsListBoxHandler::refillNow() {
    // Cancels a refill still due, as the one below covers it. The timer is also inactive by the
    // time refill runs, so a refresh arriving during it can schedule another.
    m_refillTimer.stop();
    reportFailures(QStringLiteral("TQdestsListBoxHandler:destinationStatusRefresh"), [&] {
        refill(directory);
        afterRefill();
    });
}

void TQdestsListBoxHandler::refill(TQdestinationList& from) {
    // The selection is remembered by folded name, not by row number, because the rows below may
    // come to show other users.
    QSet<QString> selected;
    for (qint32 row = 0; row < rowCount(); ++row) {
        if (listCells::isSelected(theList, row)) {
            selected.insert(foldedKey(nameAt(row)));
        }
    }
    QStringList names;
    from.getSortedDestinationList(names, sortByLastName, false);
    // A sorting list would move a row under the refill's hands; it sorts again afterwards.
    const bool sorting = theList.isSortingEnabled();
    theList.setSortingEnabled(false);
    if (theList.columnCount() <= kColumnUser) {
        theList.setColumnCount(kColumnUser + 1);
    }
    // Cells left over from the rows deleted below take nothing from the new index with them.
    m_index->clear();
    // Counted afresh in the loop, in step with the tags it writes.
    m_availableRows = 0;
    qint32 row = 0;
    for (const QString& name : names) {
        const std::shared_ptr<const TQdestination> entry = from.find(name);
        // Skipped names do not advance row, so the rows stay without gaps. With five names of
        // which one is hidden, rows 0 to 3 are written.
        if (!entry || !entry->getData(kHidden).isEmpty()) {
            continue;
        }
        const QString status = entry->getStatus();
        // Rows are added only when the existing ones are used up; until then the old rows are
        // overwritten in place.
        if (row == theList.rowCount()) {
            theList.insertRow(row);
        }
        // The cell must be one of this controller's own before it gets its text and is filed, or
        // rowOf could not find the user.
        userCell& nameCell = userCellAt(row);
        listCells::setText(theList, row, kColumnUser, name);
        nameCell.fileUnder(name);
        setRowData(*entry, row);
        listCells::setPicture(theList, row, showOnOff ? getAvailableIcon(status) : QIcon());
        listCells::setTag(theList, row, kColumnUser, status);
        m_availableRows += status == kAvailable ? 1 : 0;
        // Set for both outcomes, so a reused row does not pass its old selection on to a different
        // user.
        listCells::setSelected(theList, row, selected.contains(foldedKey(name)));
        ++row;
    }
    // Cuts the rows left over from a longer list: if six rows were there and four were written,
    // the last two go.
    theList.setRowCount(row);
    theList.setSortingEnabled(sorting);
}

// Returns the row's name cell, putting in a new one when the cell is absent, of another type or
// filed in another index. The old text is carried over, and setItem deletes the replaced cell.
TQdestsListBoxHandler::userCell& TQdestsListBoxHandler::userCellAt(qint32 row) {
    auto* held = dynamic_cast<userCell*>(theList.item(row, kColumnUser));
    if (held == nullptr || !held->belongsTo(m_index)) {
        held = new userCell(m_index);
        if (const QTableWidgetItem* old = theList.item(row, kColumnUser)) {
            held->setText(old->text());
        }
        theList.setItem(row, kColumnUser, held);
    }
    return *held;
}

void TQdestsListBoxHandler::destinationDataChanged(TQdestinationList&, const QString& name) {
    reportFailures(QStringLiteral("destinationDataChanged"), [&] {
        if (refillPending()) {
            return; // the refill of this turn writes the row
        }
        const std::shared_ptr<TQdestination> entry = directory.destination(name);
        // Four cases follow. Shown with a row: rewrite it. Shown without a row, or a row whose
        // user is hidden or gone: refill, as rows must be added or removed. Neither: nothing to
        // do.
        const bool shown = entry && entry->getData(kHidden).isEmpty();
        const qint32 row = rowOf(name);
        if (shown && row >= 0) {
            rewriteRow(*entry, row);
        } else if (shown || row >= 0) {
            scheduleRefill();
        }
    });
}

void TQdestsListBoxHandler::rewriteRow(const TQdestination& entry, qint32 row) {
    {
        // A sorted list would move the row as soon as its sort cell changed, under the writes
        // still to come; it hears of the whole row once they are done.
        const QSignalBlocker quiet(theList.model());
        setRowData(entry, row);
    }
    QAbstractItemModel& model = *theList.model();
    // The blocked signals are made up for by one that spans column 0 to the last, so the view
    // repaints the row and a sorted table sees its sort column among the changes.
    Q_EMIT model.dataChanged(model.index(row, 0), model.index(row, theList.columnCount() - 1));
}

void TQdestsListBoxHandler::destinationStatusChanged(const QString& name, const QString& status) {
    reportFailures(QStringLiteral("destinationStatusChanged"), [&] {
        const qint32 row = rowOf(name);
        if (row < 0) {
            return;
        }
        if (showOnOff) {
            listCells::setPicture(theList, row, getAvailableIcon(status));
        }
        // The old tag has to be read before it is overwritten, as the count moves by the
        // difference: "2" to "1" adds 1, "1" to "2" takes 1 away, and "1" to "1" leaves it alone.
        const bool was = listCells::tag(theList, row, kColumnUser).toString() == kAvailable;
        listCells::setTag(theList, row, kColumnUser, status);
        m_availableRows += (status == kAvailable ? 1 : 0) - (was ? 1 : 0);
        theList.doStatusChange();
    });
}

QIcon TQdestsListBoxHandler::getAvailableIcon(const QString& status) const {
    if (status == kAvailable) {
        return pictures.on;
    }
    if (status == kUnavailable) {
        return pictures.off;
    }
    if (status == kDash) {
        return pictures.dash;
    }
    return {};
}

void TQdestsListBoxHandler::setShowOnOff(bool on) {
    if (on == showOnOff) {
        return;
    }
    showOnOff = on;
    // The tags already hold each user's availability, so the pictures can be switched without a
    // refill or a look into the directory.
    for (qint32 row = 0; row < rowCount(); ++row) {
        const QString status = listCells::tag(theList, row, kColumnUser).toString();
        listCells::setPicture(theList, row, on ? getAvailableIcon(status) : QIcon());
    }
}

void TQdestsListBoxHandler::setSortByLastName(bool on) {
    if (on == sortByLastName) {
        return;
    }
    sortByLastName = on;
    // Runs at once, not through the timer, so callers find the rows in the new order on return;
    // the selection is carried over by name.
    refillNow();
}

QString TQdestsListBoxHandler::getCurrentSelections() const {
    return reportFailures(QStringLiteral("getCurrentSelections"), QString(), [this] {
        QStringList names;
        for (qint32 row = 0; row < rowCount(); ++row) {
            if (listCells::isSelected(theList, row)) {
                names.append(nameAt(row));
            }
        }
        return names.join(kSeparator);
    });
}

void TQdestsListBoxHandler::setCurrentSelections(const QString& names) {
    reportFailures(QStringLiteral("setCurrentSelections"), [&] {
        // Folded once into a set, so each row needs a single lookup. Names without a row are
        // ignored, and an empty text deselects everything.
        const QSet<QString> wanted = foldedNames(names);
        for (qint32 row = 0; row < rowCount(); ++row) {
            listCells::setSelected(theList, row, wanted.contains(foldedKey(nameAt(row))));
        }
    });
}

void TQdestsListBoxHandler::clearAllSelections() {
    reportFailures(QStringLiteral("clearAllSelections"), [this] {
        for (qint32 row = 0; row < rowCount(); ++row) {
            listCells::setSelected(theList, row, false);
        }
    });
}

list TQdestsListBoxHandler::getCurrentSelectionsAsList(bool excludeMe) const {
    return reportFailures(QStringLiteral("getCurrentSelectionsAsList"), list(), [&] {
        list names;
        const QString me = myname();
        for (qint32 row = 0; row < rowCount(); ++row) {
            if (listCells::isSelected(theList, row) &&
                !(excludeMe && textEquals(nameAt(row), me))) {
                names.append(nameAt(row));
            }
        }
        return names;
    });
}

qint32 TQdestsListBoxHandler::getCurrentSelectionCount() const {
    return reportFailures(QStringLiteral("getCurrentSelectionCount"), 0, [this] {
        qint32 count = 0;
        for (qint32 row = 0; row < rowCount(); ++row) {
            count += listCells::isSelected(theList, row) ? 1 : 0;
        }
        return count;
    });
}

void TQdestsListBoxHandler::selectAllOnDestinations() {
    reportFailures(QStringLiteral("selectAllOnDestinations"), [this] {
        const QString me = myname();
        for (qint32 row = 0; row < rowCount(); ++row) {
            // Any tag counts, so a user tagged "2" is selected as well as one tagged "1".
            const bool tagged = !listCells::tag(theList, row, kColumnUser).toString().isEmpty();
            listCells::setSelected(theList, row, tagged && !textEquals(nameAt(row), me));
        }
    });
}

QString TQdestsListBoxHandler::getAllDestinations(bool excludeMe) const {
    return reportFailures(QStringLiteral("TQdestsListBoxHandler.getAllDestinations"), QString(),
                          [&] {
                              QStringList names;
                              const QString me = myname();
                              for (qint32 row = 0; row < rowCount(); ++row) {
                                  if (!(excludeMe && textEquals(nameAt(row), me))) {
                                      names.append(nameAt(row));
                                  }
                              }
                              return names.join(kSeparator);
                          });
}

void TQdestsListBoxHandler::getDestAsList(list& result, qint32 row) const {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    result = list{nameAt(row)};
}

void TQdestsListBoxHandler::selectOnlyRow(qint32 row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    for (qint32 other = 0; other < rowCount(); ++other) {
        if (other != row) {
            listCells::setSelected(theList, other, false);
        }
    }
    // For a row not tagged "1" nothing more is done: its own selection stays as it was, while the
    // others are already cleared.
    if (listCells::tag(theList, row, kColumnUser).toString() == kAvailable) {
        listCells::setSelected(theList, row, true);
    }
}

qint32 TQdestsListBoxHandler::getDestRow(const QString& name) const {
    // Scans the visible texts from the top and not the index, so the topmost match is returned.
    for (qint32 row = 0; row < rowCount(); ++row) {
        if (textEquals(nameAt(row), name)) {
            return row;
        }
    }
    return -1;
}

qint32 TQdestsListBoxHandler::getDestGuess(const QString& prefix) const {
    for (qint32 row = 0; row < rowCount(); ++row) {
        if (nameAt(row).startsWith(prefix, Qt::CaseInsensitive)) {
            return row;
        }
    }
    return -1;
}

qint32 TQdestsListBoxHandler::selectDest(const QString& name) {
    return reportFailures(QStringLiteral("selectDest"), -1, [&] {
        qint32 row = selectDest_(name);
        const std::shared_ptr<TQdestination> entry = directory.destination(name);
        // A hidden user gets no row from a refill, so the mark is cleared first. The refill must
        // run at once, not by the timer, for the second selectDest_ to find the new row; its
        // result replaces the first, usually -1.
        if (entry && !entry->getData(kHidden).isEmpty()) {
            entry->setData(kHidden, QString());
            refillNow();
            row = selectDest_(name);
        }
        return row;
    });
}

qint32 TQdestsListBoxHandler::selectDest_(const QString& name) {
    const qint32 row = getDestRow(name);
    if (row >= 0) {
        listCells::setSelected(theList, row, true);
    }
    return row;
}

void TQdestsListBoxHandler::setRowData(const TQdestination&, qint32) {}

QString TQdestsListBoxHandler::nameAt(qint32 row) const {
    return listCells::text(theList, row, kColumnUser);
}

qint32 TQdestsListBoxHandler::rowOf(const QString& name) const {
    // Different names can share a hash, so the cell's text decides. The index holds cells and not
    // row numbers; the row is asked of the table each time, which keeps the answer right after
    // sorting has moved rows.
    const auto found = m_index->find(foldedKeyHash(name), [&](const QTableWidgetItem* cell) {
        return sameFoldedKey(cell->text(), name);
    });
    return found ? theList.row(*found) : -1;
}

qint32 TQdestsListBoxHandler::rowCount() const {
    return theList.rowCount();
}

QString TQdestsListBoxHandler::myname() const {
    return directory.myname();
}

} // namespace pax

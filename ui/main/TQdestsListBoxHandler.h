#pragma once

#include "core/Registration.h"
#include "core/foldedHashIndex.h"
#include "core/list.h"
#include "node/TQdestinationStatusClient.h"

#include <QIcon>
#include <QString>
#include <QTimer>

#include <memory>

class QTableWidgetItem;

namespace pax {

class destsListBox;
class TQdestination;
class TQdestinationList;

// The availability pictures of the rows: "1" on, "2" off, "3" the dash. Null icons show none.
struct availabilityPictures {
    QIcon on;
    QIcon off;
    QIcon dash;
};

// Keeps a user list box in step with the directory: one row per user not hidden ("h"), sorted
// by name or last name, the user's name in column kColumnUser with the availability ("1" or "2")
// as that cell's tag, optionally a picture per row. Names are matched without letter case. A
// refill reuses the rows it has and writes only what differs, so scroll position, current row
// and selections by name survive. Refills come only where the whole table may have changed, at
// most one per turn of the event loop; a change of one user's availability or data writes his
// row alone, found through an index of the names, whatever the size of the directory. The rows'
// name cells belong to the controller. The list and the directory must outlive the controller
// (or cleanup be called before the directory goes).
class TQdestsListBoxHandler : public TQdestinationStatusClient {
public:
    TQdestsListBoxHandler(destsListBox& list, TQdestinationList& directory, bool showOnOff,
                          bool sortByLastName, availabilityPictures pictures = {});
    ~TQdestsListBoxHandler() override;
    TQdestsListBoxHandler(const TQdestsListBoxHandler&) = delete;
    TQdestsListBoxHandler& operator=(const TQdestsListBoxHandler&) = delete;

    // Registers with the directory, then fills the list. Called once right after construction,
    // so a subclass's column and row hook already serve the first fill. make() does both.
    void setUp();
    template <class Handler, class... Args>
    static std::unique_ptr<Handler> make(Args&&... args) {
        auto handler = std::make_unique<Handler>(std::forward<Args>(args)...);
        handler->setUp();
        return handler;
    }
    // Stops hearing from the directory; the rows stay and can still be read and selected.
    void cleanup();

    // A full refill, whatever the name, at the next turn of the event loop: the refreshes of one
    // turn make one refill.
    void destinationStatusRefresh(TQdestinationList& directory, const QString& name) override;
    // The picture and the tag of the user's row, then the list's statusChange; a name without a
    // row changes nothing.
    void destinationStatusChanged(const QString& name, const QString& status) override;
    // The user's row written again from his entry (setRowData); in a sorted list it then moves to
    // its place. A user without a row who should have one, or with a row who should have none
    // (hidden, gone), waits for a refill.
    void destinationDataChanged(TQdestinationList& directory, const QString& name) override;
    // The refill now, in place of one still due.
    void refillNow();
    bool refillPending() const { return m_refillTimer.isActive(); }

    // The picture for a tag; null for anything but "1", "2", "3".
    virtual QIcon getAvailableIcon(const QString& status) const;
    void setShowOnOff(bool on);
    void setSortByLastName(bool on);

    // Names of the selected rows in row order joined by ";", "" when none.
    QString getCurrentSelections() const;
    // The rows named in the ";"-joined text are selected, every other row deselected.
    void setCurrentSelections(const QString& names);
    void selectDestsFromString(const QString& names) { setCurrentSelections(names); }
    void clearAllSelections();
    list getCurrentSelectionsAsList(bool excludeMe) const;
    qint32 getCurrentSelectionCount() const;
    // Every row but the own user's with a tag; the own row and rows without a tag deselected.
    void selectAllOnDestinations();
    // All names in row order joined by ";".
    QString getAllDestinations(bool excludeMe) const;
    // A list of the row's name; a row outside the list leaves result as it was.
    void getDestAsList(list& result, qint32 row) const;
    // Deselects every other row and selects row when available ("1"); a row outside the list
    // changes nothing.
    void selectOnlyRow(qint32 row);
    // First row with the name, -1 when none.
    qint32 getDestRow(const QString& name) const;
    // First row whose name begins with the prefix (letter case ignored); "" gives row 0.
    qint32 getDestGuess(const QString& prefix) const;
    // Adds the user's row to the selection; a hidden user is shown first (in memory only,
    // refilling the list). The row selected last, -1 when the user has no row.
    qint32 selectDest(const QString& name);
    // Adds the row to the selection without un-hiding; -1 when no row has the name.
    qint32 selectDest_(const QString& name);

    destsListBox& theList;
    TQdestinationList& directory;
    bool showOnOff;
    bool sortByLastName;
    qint32 kColumnUser = 0;
    availabilityPictures pictures;

protected:
    // Fills a row's other columns; called for every row a refill writes, after the name and
    // before the picture and the tag. A reused row must end as a new one would.
    virtual void setRowData(const TQdestination& entry, qint32 row);
    // After every refill; the base does nothing.
    virtual void afterRefill() {}
    QString nameAt(qint32 row) const;
    qint32 rowCount() const;
    // The user's row through the index of names; -1 when he has none.
    qint32 rowOf(const QString& name) const;
    // The rows tagged available ("1"), kept as the tags are written.
    qint32 availableRows() const { return m_availableRows; }
    QString myname() const;

private:
    using rowIndex = foldedHashIndex<QTableWidgetItem*>;
    class userCell;

    void refill(TQdestinationList& directory);
    void scheduleRefill();
    userCell& userCellAt(qint32 row);
    void rewriteRow(const TQdestination& entry, qint32 row);

    Registration m_registration;
    // A name's folded hash -> the name cell of his row, found by its text. Each cell removes
    // itself when the list deletes it.
    std::shared_ptr<rowIndex> m_index = std::make_shared<rowIndex>();
    QTimer m_refillTimer;
    qint32 m_availableRows = 0;
};

} // namespace pax

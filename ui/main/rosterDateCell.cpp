#include "ui/main/rosterDateCell.h"

#include "ui/main/DestStatusStuff.h"
#include "ui/main/listCells.h"

#include <QTableWidget>

namespace pax {

rosterDateCell::rosterDateCell() {
    // Dates come from peers: shown as they are, never edited in place.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

QVariant rosterDateCell::data(int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return QTableWidgetItem::data(role);
    }
    const QString stored = QTableWidgetItem::data(listCells::tagRole).toString();
    if (!m_made || stored != m_shownFor) {
        m_shown = DestStatusStuff::lastUpdatedText(stored);
        m_shownFor = stored;
        m_made = true;
    }
    return m_shown;
}

} // namespace pax

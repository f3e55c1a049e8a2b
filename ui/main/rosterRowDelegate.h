#pragma once

#include <QHash>
#include <QStyledItemDelegate>

namespace pax {

class rosterRowColours;

// Paints a roster list's cells by rosterRowColours: the row's stripe, then the cell's text on one
// line in the row's colour, clipped to the cell. The tags are the cells' data under Qt::UserRole
// in the status and name columns of the same row. A selected row keeps the selection's
// background. The colours must outlive the delegate; the owner repaints the list after changing
// them.
class rosterRowDelegate : public QStyledItemDelegate {
public:
    rosterRowDelegate(const rosterRowColours& colours, int statusColumn, int nameColumn,
                      QObject* parent = nullptr);

    // The text of the column starts this many pixels into its cell (0 unless set).
    void setTextOffset(int column, int pixels) { m_offsets.insert(column, pixels); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const rosterRowColours& m_colours;
    int m_statusColumn;
    int m_nameColumn;
    QHash<int, int> m_offsets;
};

} // namespace pax

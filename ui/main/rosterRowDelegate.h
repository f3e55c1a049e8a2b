#pragma once

#include <QHash>
#include <QStyledItemDelegate>

namespace pax {

class rosterRowColours;

// The colour group a cell is drawn in: disabled, or active or inactive as its window is.
QPalette::ColorGroup cellColourGroup(const QStyleOptionViewItem& option);
// A cell's text colour: the row's own, or on a selected row the desktop's highlighted text
// colour, which stays readable on the selection's background.
QColor cellTextColour(const QStyleOptionViewItem& option, const QColor& rowColour);

// Paints a roster list's cells by rosterRowColours: the row's stripe, then the cell's text on one
// line in the row's colour, clipped to the cell. The tags are the cells' data under Qt::UserRole
// in the status and name columns of the same row. A selected row keeps the selection's
// background and takes the highlighted text colour. The colours must outlive the delegate; the
// owner repaints the list after changing them.
class rosterRowDelegate : public QStyledItemDelegate {
public:
    rosterRowDelegate(const rosterRowColours& colours, int statusColumn, int nameColumn,
                      QObject* parent = nullptr);

    // The text of the column starts this many pixels into its cell (0 unless set).
    void setTextOffset(int column, int pixels) { m_offsets.insert(column, pixels); }
    // How wide a cell of the column must be to show text whole in font.
    int cellWidth(const QFont& font, int column, const QString& text) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const rosterRowColours& m_colours;
    int m_statusColumn;
    int m_nameColumn;
    QHash<int, int> m_offsets;
};

} // namespace pax

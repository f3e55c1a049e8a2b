#include "ui/main/rosterRowDelegate.h"

#include "ui/main/rosterRowColours.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace pax {

namespace {

// Every cell's text keeps off the column's edge.
constexpr int kInset = 2;

} // namespace

QPalette::ColorGroup cellColourGroup(const QStyleOptionViewItem& option) {
    if (!(option.state & QStyle::State_Enabled)) {
        return QPalette::Disabled;
    }
    return (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

QColor cellTextColour(const QStyleOptionViewItem& option, const QColor& rowColour) {
    if (!(option.state & QStyle::State_Selected)) {
        return rowColour;
    }
    return option.palette.color(cellColourGroup(option), QPalette::HighlightedText);
}

rosterRowDelegate::rosterRowDelegate(const rosterRowColours& colours, int statusColumn,
                                     int nameColumn, QObject* parent)
    : QStyledItemDelegate(parent), m_colours(colours), m_statusColumn(statusColumn),
      m_nameColumn(nameColumn) {}

// The text's inset and offset before it, and the same inset after it.
int rosterRowDelegate::cellWidth(const QFont& font, int column, const QString& text) const {
    return kInset + m_offsets.value(column) + QFontMetrics(font).horizontalAdvance(text) + kInset;
}

void rosterRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QRect cell = option.rect;
    painter->save();
    painter->setClipRect(cell);
    painter->fillRect(QRect(cell.left(), cell.top(), cell.width(), rosterRowColours::stripeHeight),
                      rosterRowColours::stripe(index.row()));
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(cell, option.palette.brush(cellColourGroup(option), QPalette::Highlight));
    }
    const QColor colour = cellTextColour(
        option, m_colours.text(index.siblingAtColumn(m_statusColumn).data(Qt::UserRole),
                               index.siblingAtColumn(m_nameColumn).data(Qt::UserRole)));
    const QFontMetrics metrics(option.font);
    // One line from the cell's left edge; centred in a row taller than the font.
    const int baseline =
        cell.top() + std::max(0, (cell.height() - metrics.height()) / 2) + metrics.ascent();
    painter->setFont(option.font);
    painter->setPen(colour);
    // Notes typed here may hold line ends: the cell shows one line.
    QString text = index.data(Qt::DisplayRole).toString();
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    painter->drawText(QPoint(cell.left() + kInset + m_offsets.value(index.column()), baseline),
                      text);
    painter->restore();
}

} // namespace pax

/*
 * Translates between a table view's header and the values a window state keeps. Widths, resize
 * modes and the current sort column live in the header itself. Qt's header holds a direction for
 * the sorted column only, so m_directions remembers the others and setHeadingIndex swaps between
 * the two.
 */
#include "ui/main/rosterListLayout.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableView>

namespace pax {

namespace {

const QString kStretch = QStringLiteral("*");
constexpr qint32 kAscending = 1;
constexpr qint32 kDescending = -1;

// Anything but -1 counts as ascending.
Qt::SortOrder orderOf(qint32 direction) {
    return direction == kDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
}

} // namespace

QString tableListLayout::columnWidths() const {
    const QHeaderView& header = *m_view.horizontalHeader();
    QStringList widths;
    for (int column = 0; column < header.count(); ++column) {
        widths.append(header.sectionResizeMode(column) == QHeaderView::Stretch
                          ? kStretch
                          : QString::number(header.sectionSize(column)));
    }
    return widths.join(u',');
}

// Entries go by logical column; surplus ones are ignored and columns without one stay as they are.
// "55,x,*" makes the first column 55 pixels wide, leaves the second alone and stretches the third.
void tableListLayout::setColumnWidths(const QString& widths) {
    QHeaderView& header = *m_view.horizontalHeader();
    const QStringList entries = widths.split(u',');
    for (int column = 0; column < header.count() && column < entries.size(); ++column) {
        const QString entry = entries.at(column).trimmed();
        bool number = false;
        const int pixels = entry.toInt(&number);
        if (entry == kStretch) {
            header.setSectionResizeMode(column, QHeaderView::Stretch);
        } else if (number && pixels >= 0) {
            // The mode comes first: Qt itself sizes a stretching section, so a width set on it
            // would not hold.
            header.setSectionResizeMode(column, QHeaderView::Interactive);
            header.resizeSection(column, pixels);
        }
    }
}

qint32 tableListLayout::headingIndex() const {
    return m_view.horizontalHeader()->sortIndicatorSection();
}

void tableListLayout::setHeadingIndex(qint32 column) {
    // The old column's direction must be saved before the indicator moves, as the header then
    // forgets it. If column 1 is descending and 3 becomes the heading, -1 is stored for 1, and
    // going back to 1 sorts it descending again.
    const qint32 previous = headingIndex();
    if (previous >= 0) {
        m_directions.insert(previous, sortDirection(previous));
    }
    const Qt::SortOrder order = orderOf(sortDirection(column));
    m_view.horizontalHeader()->setSortIndicator(column, order);
}

qint32 tableListLayout::sortDirection(qint32 column) const {
    const QHeaderView& header = *m_view.horizontalHeader();
    // For the sorted column the header wins over m_directions, since a click on the heading
    // changes only the header. The test for a negative column keeps "none" from matching an
    // indicator section of -1.
    if (column >= 0 && column == header.sortIndicatorSection()) {
        return header.sortIndicatorOrder() == Qt::DescendingOrder ? kDescending : kAscending;
    }
    return m_directions.value(column, kAscending);
}

void tableListLayout::setSortDirection(qint32 column, qint32 direction) {
    if (column < 0) {
        return; // no sort column: nothing to turn
    }
    // Stored even for a column that is not the heading, so a direction set before setHeadingIndex
    // takes effect once that column becomes the heading.
    m_directions.insert(column, direction);
    if (column == headingIndex()) {
        m_view.horizontalHeader()->setSortIndicator(column, orderOf(direction));
    }
}

} // namespace pax

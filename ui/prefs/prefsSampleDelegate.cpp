#include "ui/prefs/prefsSampleDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace pax {

namespace {

const QColor kStripe(0xE2, 0xED, 0xFF);
const QColor kPlain(0xFF, 0xFF, 0xFF);

} // namespace

rowColours sampleRowColours(int row, bool onLine, const rosterColouring& colouring) {
    const QColor background = row % 2 == 1 ? kStripe : kPlain;
    if (colouring.useStatusColor || !onLine) {
        return {background, colouring.offLine};
    }
    return {background, colouring.onLine};
}

prefsSampleDelegate::prefsSampleDelegate(std::function<rosterColouring()> colouring, int onLineRole,
                                         QObject* parent)
    : QStyledItemDelegate(parent), m_colouring(std::move(colouring)), m_onLineRole(onLineRole) {}

void prefsSampleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const bool onLine =
        index.siblingAtColumn(0).data(m_onLineRole).toString() == QLatin1String("1");
    const rowColours colours = sampleRowColours(index.row(), onLine, m_colouring());
    painter->save();
    painter->fillRect(QRect(option.rect.topLeft(), QSize(option.rect.width(), kStripeHeight)),
                      colours.background);
    // The list's own drawing of the cell (the selection highlight), without its text.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    plain.backgroundBrush = Qt::NoBrush;
    const QWidget* list = option.widget;
    QStyle* style = list ? list->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, list);
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(colours.text);
    const QPoint baseline(option.rect.left(), option.rect.top() + option.fontMetrics.ascent());
    painter->drawText(baseline, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

} // namespace pax

/*
 * Paints the cells of a sample list by the roster's colour rules. Each paint asks the colouring
 * callback for the current choice and hands it, with the row number and the on-line tag, to
 * sampleRowColours, which returns the stripe and text colours. The stripe, the style's item
 * drawing and the text go down in that order, because each lies over the one before.
 */
#include "ui/prefs/prefsSampleDelegate.h"

#include "ui/main/rosterRowColours.h"
#include "ui/main/rosterRowDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace pax {

// The roster's own rules, with no status colours: with status colouring on, the sample's rows all
// take the off-line colour.
rowColours sampleRowColours(int row, bool onLine, const rosterColouring& colouring) {
    rosterRowColours rules;
    rules.onLine = colouring.useStatusColor ? colouring.offLine : colouring.onLine;
    rules.offLine = colouring.offLine;
    return {rosterRowColours::stripe(row),
            rules.text(QVariant(), onLine ? QStringLiteral("1") : QString())};
}

prefsSampleDelegate::prefsSampleDelegate(std::function<rosterColouring()> colouring, int onLineRole,
                                         QObject* parent)
    : QStyledItemDelegate(parent), m_colouring(std::move(colouring)), m_onLineRole(onLineRole) {}

void prefsSampleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The tag is read from column 0 whichever column is painted, so a whole row shares one text
    // colour.
    const bool onLine =
        index.siblingAtColumn(0).data(m_onLineRole).toString() == QLatin1String("1");
    const rowColours colours = sampleRowColours(index.row(), onLine, m_colouring());
    painter->save();
    // The stripe's height is fixed: a cell 30 pixels high keeps its lower 10 outside it.
    painter->fillRect(QRect(option.rect.topLeft(), QSize(option.rect.width(), kStripeHeight)),
                      colours.background);
    // The list's own drawing of the cell (the selection highlight), without its text.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // This must follow initStyleOption, which fills both fields from the model; otherwise the
    // style could draw the text a second time and a background over the stripe.
    plain.text.clear();
    plain.backgroundBrush = Qt::NoBrush;
    const QWidget* list = option.widget;
    QStyle* style = list ? list->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, list);
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(cellTextColour(option, colours.text));
    // drawText takes a baseline, not a top edge: top 40 with ascent 12 gives 52.
    const QPoint baseline(option.rect.left(), option.rect.top() + option.fontMetrics.ascent());
    painter->drawText(baseline, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

} // namespace pax

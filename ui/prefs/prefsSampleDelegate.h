#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

namespace pax {

// What decides a roster row's look: the colouring choice and the two user colours.
struct rosterColouring {
    bool useStatusColor = true;
    QColor onLine;
    QColor offLine;
};

// The fill and the text colour of one row, by the roster's rules: light-blue stripes on odd rows,
// white on even ones; with status colouring on the sample has no status colour, so every row is
// in the off-line colour; off, the on-line colour on rows whose first cell is tagged on-line.
struct rowColours {
    QColor background;
    QColor text;
};
rowColours sampleRowColours(int row, bool onLine, const rosterColouring& colouring);

// Paints the Appearance page's sample list as the roster paints its rows: a stripe 20 pixels
// high, the list's own selection highlight over it, then the cell's whole text at the cell's left
// edge on the font's ascent, unwrapped. The colouring is read at every paint.
class prefsSampleDelegate : public QStyledItemDelegate {
public:
    static constexpr int kStripeHeight = 20;
    // onLineRole: the item data role of the first cell's tag; "1" is on-line.
    prefsSampleDelegate(std::function<rosterColouring()> colouring, int onLineRole,
                        QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    std::function<rosterColouring()> m_colouring;
    int m_onLineRole;
};

} // namespace pax

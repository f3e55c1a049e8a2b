#pragma once

#include <QColor>
#include <QVariant>

namespace pax {

// How a roster row is coloured: white and light-blue stripes, and one text colour for every cell
// of a row. With status colouring the colour is the Status cell's tag (the status choice's
// colour; no tag gives black); without it the Name cell's tag decides: "1" (available) gives the
// on-line colour, anything else the off-line colour.
class rosterRowColours {
public:
    // The stripe is this high whatever the row's height.
    static constexpr int stripeHeight = 20;

    // Row 0 white, row 1 light blue (E2EDFF), and so on.
    static QColor stripe(int row);
    // statusTag: a QColor or none; nameTag: the availability text.
    QColor text(const QVariant& statusTag, const QVariant& nameTag) const;

    bool useStatusColoring = false;
    QColor onLine{0, 0, 0};
    QColor offLine{170, 170, 170};
};

} // namespace pax

/*
 * Picks a roster row's background by its parity and its text colour from the tags of its cells.
 */
#include "ui/main/rosterRowColours.h"

namespace pax {

QColor rosterRowColours::stripe(int row) {
    return row % 2 == 1 ? QColor(0xE2, 0xED, 0xFF) : QColor(0xFF, 0xFF, 0xFF);
}

// With status colouring on, a tag that holds no valid colour gives black; otherwise only the name
// tag "1" gives onLine.
QColor rosterRowColours::text(const QVariant& statusTag, const QVariant& nameTag) const {
    if (useStatusColoring) {
        const QColor colour = statusTag.value<QColor>();
        return colour.isValid() ? colour : QColor(0, 0, 0);
    }
    return nameTag.toString() == u"1" ? onLine : offLine;
}

} // namespace pax

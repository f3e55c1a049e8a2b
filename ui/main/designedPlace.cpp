#include "ui/main/designedPlace.h"

#include "settings/screenUtilities.h"
#include "settings/windowState.h"

#include <algorithm>

namespace pax {

QRect designedPlace(const screenSet& screens, QSize size) {
    const QRect available = screenUtilities::mainAvailableBounds(screens);
    const QPoint corner = available.topLeft() +
                          QPoint(windowState::kFallbackLeftOffset, windowState::kFallbackTopOffset);
    return QRect(corner, size);
}

namespace {

// Room between two content areas for the window manager's borders and a little air.
constexpr int kGap = 24;

// The place moved as little as it takes to lie inside the area (its top left kept inside when
// it is larger).
QRect keptInside(QRect place, const QRect& area) {
    place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width())));
    place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height())));
    return place;
}

} // namespace

QRect placeBeside(const screenSet& screens, QSize size, const QRect& neighbour) {
    const QRect available = screenUtilities::mainAvailableBounds(screens);
    const QRect candidates[] = {
        QRect(QPoint(neighbour.right() + 1 + kGap, neighbour.top()), size),
        QRect(QPoint(neighbour.left() - kGap - size.width(), neighbour.top()), size),
        QRect(QPoint(neighbour.left(), neighbour.bottom() + 1 + kGap * 2), size)};
    for (const QRect& candidate : candidates) {
        if (available.contains(candidate)) {
            return candidate;
        }
    }
    return keptInside(candidates[0], available);
}

} // namespace pax

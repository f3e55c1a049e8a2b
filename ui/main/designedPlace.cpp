#include "ui/main/designedPlace.h"

#include "settings/screenUtilities.h"
#include "settings/windowState.h"

namespace pax {

QRect designedPlace(const screenSet& screens, QSize size) {
    const QRect available = screenUtilities::mainAvailableBounds(screens);
    const QPoint corner = available.topLeft() +
                          QPoint(windowState::kFallbackLeftOffset, windowState::kFallbackTopOffset);
    return QRect(corner, size);
}

} // namespace pax

#pragma once

#include "settings/screenSet.h"

#include <QRect>

namespace pax::screenUtilities {

// Whether the top-left corner lies on some screen's full bounds, edges included; height and
// width are not looked at. False with no screen.
bool RectInSomeScreen(qint32 top, qint32 left, qint32 height, qint32 width,
                      const screenSet& screens);

// The available area of the main screen; an empty rectangle at 0, 0 when there is no screen.
QRect mainAvailableBounds(const screenSet& screens);

} // namespace pax::screenUtilities

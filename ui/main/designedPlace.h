#pragma once

#include "settings/screenSet.h"

#include <QRect>
#include <QSize>

namespace pax {

// Where a window of the given size first opens, before any state was stored: near the top left
// of the main screen's available area, where a restored state would also be accepted.
QRect designedPlace(const screenSet& screens, QSize size);

} // namespace pax

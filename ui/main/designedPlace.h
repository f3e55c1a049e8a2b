#pragma once

#include "settings/screenSet.h"

#include <QRect>
#include <QSize>

namespace pax {

// Where a window of the given size first opens, before any state was stored: near the top left
// of the main screen's available area, where a restored state would also be accepted.
QRect designedPlace(const screenSet& screens, QSize size);
// Where a window of the given size first opens beside another window (its content area): to its
// right, else to its left, else below it, with room for both frames between them, and always
// inside the main screen's available area as far as the size allows.
QRect placeBeside(const screenSet& screens, QSize size, const QRect& neighbour);

} // namespace pax

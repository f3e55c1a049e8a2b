#pragma once

#include <QFont>

namespace pax {

// The system font at a pixel size: the windows' controls were laid out for it (mostly 12 pixels),
// so a desktop's larger default does not cut their captions.
QFont systemFontAt(qint32 pixels);

} // namespace pax

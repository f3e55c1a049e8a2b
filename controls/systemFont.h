#pragma once

#include <QFont>

namespace pax {

// The windows' controls were laid out for the system font at 12 pixels: the font they are given,
// so a desktop's larger default does not cut their captions.
QFont systemFontAt12();

} // namespace pax

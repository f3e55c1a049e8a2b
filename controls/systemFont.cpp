/*
 * Copies the application's default font and replaces only its size.
 */
#include "controls/systemFont.h"

namespace pax {

QFont systemFontAt(qint32 pixels) {
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

} // namespace pax

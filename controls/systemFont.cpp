#include "controls/systemFont.h"

namespace pax {

QFont systemFontAt12() {
    QFont font;
    font.setPixelSize(12);
    return font;
}

} // namespace pax

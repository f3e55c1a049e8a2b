#pragma once

#include "settings/TextAttributes.h"

class QPainter;
class QWidget;

namespace pax::textStyleWidgets {

// The style's font, size, underline, bold and italic on a list box's whole text; its colour is
// never applied there.
void setListBoxStyle(const TextAttributes& style, QWidget& listBox);
// The same on a drawing context, then the colour as its pen colour.
void setGraphicsStyle(const TextAttributes& style, QPainter& painter);

} // namespace pax::textStyleWidgets

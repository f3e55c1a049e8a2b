/*
 * Applies a stored style by loading the current font, and for a painter the pen colour, into a
 * fontStyleTarget, letting the style change it, and writing the result back.
 */
#include "settings/widgets/textStyleWidgets.h"

#include "settings/widgets/fontStyleTarget.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

namespace pax::textStyleWidgets {

void setListBoxStyle(const TextAttributes& style, QWidget& listBox) {
    fontStyleTarget target(listBox.font());
    style.applyToListBox(target);
    listBox.setFont(target.font());
}

void setGraphicsStyle(const TextAttributes& style, QPainter& painter) {
    fontStyleTarget target(painter.font(), painter.pen().color());
    style.applyToGraphics(target);
    painter.setFont(target.font());
    // Changing a copy of the pen keeps its width and line style.
    QPen pen = painter.pen();
    pen.setColor(target.color());
    painter.setPen(pen);
}

} // namespace pax::textStyleWidgets

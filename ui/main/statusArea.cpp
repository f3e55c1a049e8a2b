/*
 * Joins a name and status into one label text and passes mouse presses to an optional callback.
 */
#include "ui/main/statusArea.h"

#include <QMouseEvent>

namespace pax {

statusArea::statusArea(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("status_pop"));
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Click to set your status"));
}

// An empty status drops the colon too, leaving the name alone.
void statusArea::showStatus(const QString& name, const QString& status) {
    setText(status.isEmpty() ? name : name + QStringLiteral(": ") + status);
}

void statusArea::mousePressEvent(QMouseEvent* event) {
    if (pressed) {
        pressed();
    }
    event->ignore();
}

} // namespace pax

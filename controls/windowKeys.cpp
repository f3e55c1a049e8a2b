/*
 * Ties a window's Return, Enter and Escape keys to clicks on its buttons.
 */
#include "controls/windowKeys.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>

namespace pax {

void pressButtonsOnKeys(QWidget& window, QAbstractButton* ok, QAbstractButton* cancel) {
    if (ok) {
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            // The window owns the shortcut, and the connection ends when either shortcut or button
            // is destroyed.
            QObject::connect(new QShortcut(QKeySequence(key), &window), &QShortcut::activated, ok,
                             &QAbstractButton::click);
        }
    }
    if (cancel) {
        QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), &window),
                         &QShortcut::activated, cancel, &QAbstractButton::click);
    }
}

} // namespace pax

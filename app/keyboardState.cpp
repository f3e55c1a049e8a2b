#include "app/keyboardState.h"

#include <QGuiApplication>

namespace pax {

bool qtKeyboardState::commandKeyDown() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool qtKeyboardState::optionKeyDown() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

} // namespace pax

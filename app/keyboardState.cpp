/*
 * Reads the modifier keys afresh at each call and keeps no state, so two calls in a row can differ
 * when a key is released between them.
 */
#include "app/keyboardState.h"

#include <QGuiApplication>

namespace pax {

bool qtKeyboardState::commandKeyDown() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool qtKeyboardState::optionKeyDown() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

bool qtKeyboardState::windowOptionKeyDown() const {
    return QGuiApplication::queryKeyboardModifiers() & (Qt::AltModifier | Qt::ShiftModifier);
}

} // namespace pax

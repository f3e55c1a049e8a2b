/*
 * Forwards two small questions to the keyboard state and the Bonjour handler, keeping no state
 * itself.
 */
#include "app/appStuff.h"

#include "app/keyboardState.h"
#include "node/TQbonjourHandler.h"

namespace pax::appStuff {

bool isKeyboardCommandKeyPressed(const keyboardState& keyboard) {
    return keyboard.commandKeyDown();
}
QString kBonjourServiceType() {
    return TQbonjourHandler::kBonjourServiceType;
}

} // namespace pax::appStuff

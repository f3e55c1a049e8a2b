#include "app/appStuff.h"

#include "app/keyboardState.h"

namespace pax::appStuff {

bool isKeyboardCommandKeyPressed(const keyboardState& keyboard) {
    return keyboard.commandKeyDown();
}
QString kBonjourServiceType() {
    return QString();
}

} // namespace pax::appStuff

#pragma once

#include <QString>

namespace pax {

class keyboardState;

namespace appStuff {

// Whether Command (Ctrl here) is held at this moment.
bool isKeyboardCommandKeyPressed(const keyboardState& keyboard);
// The Bonjour service type every node registers and browses: the engine's own constant.
QString kBonjourServiceType();

} // namespace appStuff
} // namespace pax

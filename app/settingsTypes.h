#pragma once

#include <memory>

namespace pax {

class myFactory;

// The application's start-up step for its settings files, made before any of them is read: every
// record type they hold is registered, the settings layer's own ("notifyParams",
// "TextAttributes", "windowState", "stus") and those of the layers above it ("status",
// "hvWinState"). Returns the factory, which the registry keeps too.
std::shared_ptr<myFactory> registerSettingsTypes();

} // namespace pax

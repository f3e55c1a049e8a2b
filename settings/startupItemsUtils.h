#pragma once

#include "platform/loginItems.h"
#include "settings/startupItemsState.h"

#include <QString>

namespace pax::startupItemsUtils {

// Adds applicationFile to the user's login items when state.launch is on, else removes it; what
// the login items answer is not looked at. A failure is reported as
// "startupItemsUtilsSetStartupState".
void startupItemsUtilsSetStartupState(const QString& applicationFile,
                                      const startupItemsState& state);
// The same on given login items; null items change nothing.
void startupItemsUtilsSetStartupState(const QString& applicationFile,
                                      const startupItemsState& state, loginItems* items);

} // namespace pax::startupItemsUtils

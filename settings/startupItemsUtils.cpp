/*
 * Brings the user's login items in line with a startup state. The two-argument form fetches the
 * current user's autostart items and passes them on; the other adds or removes the file. The
 * latter catches and reports a std::exception from either call, while one thrown by
 * forCurrentUser() reaches the caller.
 */
#include "settings/startupItemsUtils.h"

#include "core/betaStuff.h"
#include "platform/xdgAutostartItems.h"

namespace pax::startupItemsUtils {

void startupItemsUtilsSetStartupState(const QString& applicationFile,
                                      const startupItemsState& state) {
    const auto items = xdgAutostartItems::forCurrentUser();
    startupItemsUtilsSetStartupState(applicationFile, state, items.get());
}

void startupItemsUtilsSetStartupState(const QString& applicationFile,
                                      const startupItemsState& state, loginItems* items) {
    if (!items) {
        return;
    }
    try {
        if (state.launch) {
            items->addFile(applicationFile);
        } else {
            items->removeFile(applicationFile);
        }
    } catch (const std::exception& e) {
        betaStuff::betaException(e, QStringLiteral("startupItemsUtilsSetStartupState"));
    }
}

} // namespace pax::startupItemsUtils

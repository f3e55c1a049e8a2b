#pragma once

#include "core/hash.h"
#include "core/list.h"

#include <QString>

#include <memory>

namespace pax::PreferencesStuff {

// The name of the user's storage folder inside the data folder.
inline const QString kStorageFolderName = QStringLiteral("Paxtell 2");
// The machine folder an administrator sets up for a group of users.
inline const QString kMachineFolder = QStringLiteral("/var/lib/paxtell");

// The user's settings folder: $XDG_CONFIG_HOME, by default ~/.config.
QString preferencesGetOSPrefsFolder();
// The user's data folder: $XDG_DATA_HOME (by default ~/.local/share); failing that the settings
// folder; failing that the program's folder.
QString preferencesGetOSDataFolder();
// The folder all users of the machine share: machineFolder when it is a folder we may write and
// not writable by everybody; otherwise the user's own storage folder.
QString preferencesGetOSAppSupportFolder(const QString& machineFolder = kMachineFolder);

// The names of an ordered settings list: the value of "_" split at TAB; null when the table has
// no "_" (an empty "_" gives an empty list).
std::shared_ptr<list> prefrencesGetOrder(const hash& table);

} // namespace pax::PreferencesStuff

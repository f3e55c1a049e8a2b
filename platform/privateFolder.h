#pragma once

#include <QString>

namespace pax {

// Makes the folder (and any missing parent) when it does not exist, with the mode 0700; an
// existing folder is left as it is. False when no folder exists at path afterwards.
bool makePrivateFolder(const QString& path);

} // namespace pax

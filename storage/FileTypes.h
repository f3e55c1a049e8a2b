#pragma once

#include "platform/FileTagger.h"

#include <QString>

namespace pax::FileTypes {

// The application's table of file types by name: "prefs", "special/any", "destlist" and
// "mailastext" (names compare without letter case); any other name gives "????" / "????".
FileType byName(const QString& name);

} // namespace pax::FileTypes

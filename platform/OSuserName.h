#pragma once

#include "platform/platformInfo.h"

#include <QString>

namespace pax::OSuserName {

// The user's full name, offered as the user name on the first run.
QString OSUserName(const platformInfo& system = systemPlatformInfo());
// The login name with useShortName, else the full name (the login name when the account has
// no full name); empty on a system older than 10.1 or when the system cannot say.
QString OSUserNameOSX(bool useShortName, const platformInfo& system = systemPlatformInfo());

} // namespace pax::OSuserName

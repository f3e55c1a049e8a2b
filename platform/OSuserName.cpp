/*
 * Picks the user's name from what the system reports, the short or the full one, after checking
 * the system's version.
 */
#include "platform/OSuserName.h"

namespace pax::OSuserName {

namespace {

constexpr qint32 kFirstSystemWithUserNames = 0x1010; // 10.1.0

} // namespace

QString OSUserName(const platformInfo& system) {
    return OSUserNameOSX(false, system);
}

QString OSUserNameOSX(bool useShortName, const platformInfo& system) {
    qint32 version = 0;
    // gestalt has to run first, since it fills the version compared here.
    if (!system.gestalt(QStringLiteral("sysv"), version) || version < kFirstSystemWithUserNames) {
        return QString();
    }
    if (useShortName) {
        return system.loginName();
    }
    const QString fullName = system.fullName();
    return fullName.isEmpty() ? system.loginName() : fullName;
}

} // namespace pax::OSuserName

#pragma once

#include <QString>

namespace pax {

// What the program asks of the operating system about itself and the user. The running system's
// answers come from systemPlatformInfo(); tests give their own.
class platformInfo {
public:
    virtual ~platformInfo() = default;
    // The answer to a system-information selector of four letters; false, value 0, for a
    // selector the system does not know. "sysv" gives the system version (0xMMmb).
    virtual bool gestalt(const QString& selector, qint32& value) const = 0;
    // The user's account (login) name and full name from the account database; empty when the
    // account has none.
    virtual QString loginName() const = 0;
    virtual QString fullName() const = 0;
};

// The running system's; it lives as long as the process.
const platformInfo& systemPlatformInfo();

} // namespace pax

#pragma once

#include "platform/platformInfo.h"

namespace pax {

// The answers of this system: the user's entry in the account database (getpwuid), and a
// system version new enough for every version check of the program.
class posixPlatformInfo : public platformInfo {
public:
    // The highest version the "sysv" selector can express.
    static constexpr qint32 systemVersion = 0x1099;

    bool gestalt(const QString& selector, qint32& value) const override;
    QString loginName() const override;
    QString fullName() const override;

    // The full name in a comment field of the account database: its first comma-separated
    // part, where "&" stands for the login name with a capital first letter.
    static QString fullNameFromComment(const QString& comment, const QString& loginName);
};

} // namespace pax

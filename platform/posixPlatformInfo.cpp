/*
 * Answers questions about the system and the user from a fixed version number and the account
 * database. Both name calls look the account up afresh through currentAccount(), and fullName()
 * then derives the name from the comment field.
 */
#include "platform/posixPlatformInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace pax {

namespace {

struct accountEntry {
    QString login;
    QString comment;
};

accountEntry currentAccount() {
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() gives -1 when it has no size to suggest, hence the fallback. The strings of entry
    // lie in this buffer, so they are copied into QStrings before it goes.
    std::vector<char> buffer(size_t(bufferSize > 0 ? bufferSize : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r(): it returns 0 and leaves found null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return {};
    }
    return {QString::fromLocal8Bit(found->pw_name),
            QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "")};
}

} // namespace

const platformInfo& systemPlatformInfo() {
    static const posixPlatformInfo info;
    return info;
}

bool posixPlatformInfo::gestalt(const QString& selector, qint32& value) const {
    if (selector == QStringLiteral("sysv")) {
        value = systemVersion;
        return true;
    }
    value = 0;
    return false;
}

QString posixPlatformInfo::loginName() const {
    return currentAccount().login;
}

QString posixPlatformInfo::fullName() const {
    const accountEntry account = currentAccount();
    return fullNameFromComment(account.comment, account.login);
}

// Takes the text before the first comma and puts the capitalised login name for each "&": "&
// Example,Room 5" with login "guest" gives "Guest Example".
QString posixPlatformInfo::fullNameFromComment(const QString& comment, const QString& loginName) {
    QString name = comment.section(u',', 0, 0);
    if (name.contains(u'&')) {
        QString capitalised = loginName;
        if (!capitalised.isEmpty()) {
            capitalised[0] = capitalised[0].toUpper();
        }
        name.replace(u'&', capitalised);
    }
    return name.trimmed();
}

} // namespace pax

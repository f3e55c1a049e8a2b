#pragma once

#include <QString>

namespace pax {

// The longest user name, in characters: a name is also the user's Bonjour service name, whose
// label holds 63 bytes, and it is shown whole in one line of the windows.
constexpr qsizetype kLongestName = 63;

// Whether a user name may be used: names become keys, list items and record fields, so they
// never hold CR, LF, TAB or NUL, and never run past kLongestName.
inline bool isPlainName(const QString& name) {
    if (name.size() > kLongestName) {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(0)) {
            return false;
        }
    }
    return true;
}

} // namespace pax

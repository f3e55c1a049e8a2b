#pragma once

#include <QString>

namespace pax {

// Whether a user name may be used: names become keys, list items and record fields, so they
// never hold CR, LF, TAB or NUL.
inline bool isPlainName(const QString& name) {
    for (const QChar c : name) {
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(0)) {
            return false;
        }
    }
    return true;
}

} // namespace pax

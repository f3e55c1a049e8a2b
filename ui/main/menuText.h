#pragma once

#include <QString>

namespace pax {

// A text shown as written in a menu, button or action: each "&" doubled, so none makes a
// mnemonic. unescapedMenuText is its inverse.
inline QString escapedMenuText(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
inline QString unescapedMenuText(QString text) {
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace pax

#include "core/TextCompare.h"

namespace pax {

namespace {

bool isAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

char16_t asciiFolded(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

bool sameFoldedKey(QStringView a, QStringView b) {
    // Folding maps each character to one of the same length, so lengths and positions match.
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y) {
            continue;
        }
        if (x >= 0x80 || y >= 0x80) {
            return a.toString().toCaseFolded() == b.toString().toCaseFolded();
        }
        if (asciiFolded(x) != asciiFolded(y)) {
            return false;
        }
    }
    return true;
}

size_t foldedKeyHash(QStringView key) {
    // Non-ASCII keys are hashed as their folded text, the same way as ASCII ones: a key that
    // folds to ASCII (the Kelvin sign) hashes as the key it equals.
    const QString folded = isAscii(key) ? QString() : key.toString().toCaseFolded();
    size_t hash = 14695981039346656037ull;
    for (const QChar c : folded.isNull() ? key : QStringView(folded)) {
        hash = (hash ^ asciiFolded(c.unicode())) * 1099511628211ull;
    }
    return hash;
}

} // namespace pax

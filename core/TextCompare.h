#pragma once

#include <QString>
#include <QStringView>

namespace pax {

// The one text equality of the system: keys, names, tags and flags compare without letter case.
inline bool textEquals(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The form under which a case-blind table files a key; two keys are one key when their folded
// forms are equal.
inline QString foldedKey(const QString& key) {
    return key.toCaseFolded();
}

// foldedKey(a) == foldedKey(b), without making either when both are ASCII (nearly always).
bool sameFoldedKey(QStringView a, QStringView b);
// A hash equal for keys that sameFoldedKey finds equal; made without a copy for ASCII keys.
size_t foldedKeyHash(QStringView key);

// Position of needle in haystack at or after from, ignoring letter case; -1 when absent.
inline qsizetype textIndexOf(const QString& haystack, const QString& needle, qsizetype from = 0) {
    return haystack.indexOf(needle, from, Qt::CaseInsensitive);
}

} // namespace pax

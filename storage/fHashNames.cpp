#include "storage/fHashNames.h"

#include "core/stringUtilities.h"

namespace pax::fHashNames {

namespace {

// The whole name of the empty key; escaping never gives a lone "%" for any other key.
const QString kEmptyKeyName = QStringLiteral("%");

bool needsEscape(const QString& key, qsizetype index) {
    const QChar c = key.at(index);
    const char16_t u = c.unicode();
    if (u == u'%' || u == u'/' || u < 0x20 || u == 0x7f) {
        return true;
    }
    // A leading "." hides the file or names a folder; a leading byte-order mark is dropped by
    // QString::fromUtf8 and QFile::decodeName, so such a name would not survive every reader.
    if (index == 0 && (u == u'.' || u == 0xfeff)) {
        return true;
    }
    // A lone half of a surrogate pair cannot become UTF-8, so it would not survive as a name.
    if (c.isHighSurrogate()) {
        return index + 1 >= key.size() || !key.at(index + 1).isLowSurrogate();
    }
    if (c.isLowSurrogate()) {
        return index == 0 || !key.at(index - 1).isHighSurrogate();
    }
    return false;
}

QString escaped(char16_t u) {
    if (u < 0x100) {
        return u'%' + QString::number(u, 16).toUpper().rightJustified(2, u'0');
    }
    return QStringLiteral("%u") + QString::number(u, 16).toUpper().rightJustified(4, u'0');
}

// The value of count hex digits at from, or -1 when they are not all there.
int hexValue(const QString& name, qsizetype from, qsizetype count) {
    if (from + count > name.size()) {
        return -1;
    }
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const int digit = stringUtilities::hexDigit(name.at(i));
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

QString fileNameOf(const QString& key) {
    if (key.isEmpty()) {
        return kEmptyKeyName;
    }
    QString name;
    name.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (needsEscape(key, i)) {
            name += escaped(key.at(i).unicode());
        } else {
            name += key.at(i);
        }
    }
    return name;
}

QString keyOf(const QString& fileName) {
    if (fileName == kEmptyKeyName) {
        return QString();
    }
    QString key;
    key.reserve(fileName.size());
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        if (fileName.at(i) == u'%') {
            if (fileName.size() > i + 1 && fileName.at(i + 1) == u'u') {
                if (const int value = hexValue(fileName, i + 2, 4); value >= 0) {
                    key += QChar(char16_t(value));
                    i += 5;
                    continue;
                }
            } else if (const int value = hexValue(fileName, i + 1, 2); value >= 0) {
                key += QChar(char16_t(value));
                i += 2;
                continue;
            }
        }
        key += fileName.at(i); // not an escape: a foreign name keeps its "%"
    }
    return key;
}

} // namespace pax::fHashNames

/*
 * Formats numbers, joins and splits dictionaries, converts byte texts to UTF-8, finds addresses in
 * a text and escapes text for the log. Both dictionary splitters walk their text through
 * forEachItem and differ in the search they hand it: textIndexOf for plain keys, exactIndexOf for
 * pairs, which splitPair then cuts. Apart from the constant table and the patterns nothing is kept
 * between calls, so the functions need no order.
 */
#include "core/stringUtilities.h"

#include "core/TextCompare.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace pax::stringUtilities {

namespace {

// Unicode of the Mac Roman bytes 0x80 to 0xFF; the lower half is ASCII. Later revisions of the
// encoding: 0xDB is the euro sign, 0xF0 a private-use character.
constexpr char16_t kMacRomanUpperHalf[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Each byte gives exactly one UTF-16 unit, so the text gets its final size up front and the loop
// fills every uninitialised slot. Byte 0x8A, for example, reads entry 0x0A of the table, U+00E4.
QString fromMacRoman(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the ASCII test
        // without this cast.
        const auto code = static_cast<unsigned char>(byte);
        *out++ = QChar(code < 0x80 ? char16_t(code) : kMacRomanUpperHalf[code - 0x80]);
    }
    return text;
}

qsizetype exactIndexOf(const QString& haystack, const QString& needle, qsizetype from) {
    return haystack.indexOf(needle, from, Qt::CaseSensitive);
}

// Hands every item of text between separators to take, empty items included. An empty
// separator separates nothing: the whole text is one item (searching for it would never end).
template <class Find, class Take>
void forEachItem(const QString& text, const QString& separator, Find find, Take take) {
    qsizetype from = 0;
    if (!separator.isEmpty()) {
        for (qsizetype at = find(text, separator, from); at >= 0;
             at = find(text, separator, from)) {
            take(text.mid(from, at - from));
            from = at + separator.size();
        }
    }
    // What follows the last separator is an item too, even when empty: "a,b," split at "," gives
    // "a", "b" and "", and an empty text gives one empty item.
    take(text.mid(from));
}

// The three kinds of address, in the order in which they win a tie.
const std::array<QRegularExpression, 3>& addressPatterns() {
    static const std::array<QRegularExpression, 3> patterns = {
        QRegularExpression(QStringLiteral(
            R"(\b((http|ftp|https):\/\/[\w]+(.[\w]+)([\w\-\.,@?^=%&:/~\+#]*[\w\-\@?^=%&/~\+#])?))")),
        QRegularExpression(QStringLiteral(R"(\b(www\.\S+[a-z]))")),
        QRegularExpression(QStringLiteral(
            R"(\b((mailto+:)*[A-Za-z0-9][\w-]*@[A-Za-z0-9]+[\.\w-]*\.[A-Za-z]{2,}))")),
    };
    return patterns;
}

} // namespace

QString integerToString(qint32 value) {
    return QString::number(value);
}

QString doubleToString(double value) {
    if (!std::isfinite(value)) {
        return QStringLiteral("0");
    }
    // Rounding first leaves the formatting nothing to round: 2.5 gives 3 and -2.5 gives -3.
    return QString::number(std::round(value), 'f', 0);
}

Dictionary splitToDictionaryKeys(const QString& text, const QString& separator) {
    Dictionary keys;
    forEachItem(text, separator, textIndexOf,
                [&keys](const QString& item) { keys.setValue(item, true); });
    return keys;
}

QString joinDictionary(const Dictionary& dictionary, const QString& pairSeparator,
                       const QString& itemSeparator) {
    QString joined;
    for (qsizetype i = 0; i < dictionary.count(); ++i) {
        if (i > 0) {
            joined += itemSeparator;
        }
        joined += dictionary.keyAt(i) + pairSeparator + dictionary.valueAt(i).toText();
    }
    return joined;
}

Dictionary splitToDictionary(const QString& text, const QString& pairSeparator,
                             const QString& itemSeparator) {
    Dictionary entries;
    forEachItem(text, itemSeparator, exactIndexOf, [&](const QString& item) {
        QString key;
        QString value;
        // With "=" and ";" the text "a=1;b;c=2=3" gives a the value 1 and c the value 2=3, since
        // only the first pair separator cuts; b has none and is dropped.
        if (splitPair(item, key, value, pairSeparator)) {
            entries.setValue(key, value);
        }
    });
    return entries;
}

bool splitPair(const QString& text, QString& key, QString& value, const QString& separator) {
    const qsizetype at = exactIndexOf(text, separator, 0);
    if (at < 0) {
        return false;
    }
    key = text.left(at);
    value = text.mid(at + separator.size());
    return true;
}

bool findURL(const QString& text, qsizetype& start, qsizetype& length) {
    // A negative start counts as 0; one at or past the end, as with an empty text, finds nothing.
    const qsizetype from = std::max<qsizetype>(start, 0);
    if (from >= text.size()) {
        return false;
    }
    // The remainder is searched on its own, so its first character begins a word for "\b".
    const QString remainder = text.mid(from);
    QRegularExpressionMatch earliest;
    for (const QRegularExpression& pattern : addressPatterns()) {
        const QRegularExpressionMatch match = pattern.match(remainder);
        // The strict comparison keeps the earlier pattern on a tie, which gives the order of
        // addressPatterns its meaning.
        if (match.hasMatch() &&
            (!earliest.hasMatch() || match.capturedStart() < earliest.capturedStart())) {
            earliest = match;
        }
    }
    if (!earliest.hasMatch()) {
        return false;
    }
    // The match counts from the start of the remainder: found at 2 with from at 5, it starts at 7
    // in text.
    start = from + earliest.capturedStart();
    length = earliest.capturedLength();
    return true;
}

QString stringClone(const QString& text) {
    // Plain copies of a QString share their data until one is changed; building from pointer and
    // length copies the characters at once.
    return QString(text.constData(), text.size());
}

void stringToUTF8(QByteArray& bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Unknown:
    case TextEncoding::UTF8:
        return;
    case TextEncoding::MacRoman:
        // The array can grow: the one byte 0xDB becomes U+20AC, which takes three bytes in UTF-8.
        bytes = fromMacRoman(bytes).toUtf8();
        return;
    case TextEncoding::Latin1:
        bytes = QString::fromLatin1(bytes).toUtf8();
        return;
    }
}

// Only ASCII characters count, whereas QChar::isDigit also accepts the digits of other scripts.
// Letters add 10, so b and B both give 11.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

QString escapeForLog(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // Doubling keeps typed text apart from an escape: a TAB is shown as \x09, while those four
        // characters in the text come out as \\x09.
        if (c == u'\\') {
            shown += QStringLiteral("\\\\");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            shown +=
                QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace pax::stringUtilities

/*
 * Runs one pattern over a text and turns the first match into either a list of groups with byte
 * offsets or a replacement made in place. Both entry points compile their pattern anew on each
 * call through compiled, which throws for a bad pattern before the text is touched. They differ in
 * their options: the search lets the dot cross line ends, the replacement does not.
 */
#include "core/RegExStuff.h"

#include "core/Exceptions.h"

#include <QRegularExpression>

namespace pax::RegExStuff {

namespace {

QRegularExpression compiled(const QString& pattern, QRegularExpression::PatternOptions options) {
    QRegularExpression expression(pattern, options);
    if (!expression.isValid()) {
        throw RegExException(QStringLiteral("%1 at offset %2 of the pattern")
                                 .arg(expression.errorString())
                                 .arg(expression.patternErrorOffset())
                                 .toStdString());
    }
    return expression;
}

// Qt counts positions in UTF-16 units, so the text before the position is encoded and measured: in
// "é1" position 1 becomes byte 2. A negative position, Qt's mark for a group that took no part,
// becomes -1.
qsizetype utf8Offset(const QString& text, qsizetype position) {
    return position < 0 ? -1 : QStringView(text).left(position).toUtf8().size();
}

QString expanded(const QRegularExpressionMatch& match, const QString& replacement) {
    QString result;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        // One ASCII digit is read, so "\12" is group 1 followed by a literal 2. A backslash at the
        // very end is copied as it is.
        if (c == QLatin1Char('\\') && i + 1 < replacement.size() &&
            replacement.at(i + 1).isDigit() && replacement.at(i + 1).unicode() < 0x80) {
            result += match.captured(replacement.at(++i).digitValue());
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

std::optional<RegExMatch> REsearch(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch match =
        compiled(pattern, QRegularExpression::DotMatchesEverythingOption).match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    RegExMatch result;
    for (int i = 0; i <= match.lastCapturedIndex(); ++i) {
        result.groups.push_back({match.captured(i), utf8Offset(text, match.capturedStart(i))});
    }
    // Groups after the last one that took part are still groups of the pattern.
    for (int i = match.lastCapturedIndex() + 1; i <= match.regularExpression().captureCount();
         ++i) {
        result.groups.push_back({});
    }
    return result;
}

void REreplace(QString& text, const QString& pattern, const QString& replacement) {
    const QRegularExpressionMatch match =
        compiled(pattern, QRegularExpression::NoPatternOption).match(text);
    if (match.hasMatch()) {
        text.replace(match.capturedStart(), match.capturedLength(), expanded(match, replacement));
    }
}

} // namespace pax::RegExStuff

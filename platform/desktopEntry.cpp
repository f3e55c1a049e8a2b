/*
 * Builds Exec values for desktop entries, recognises lines that hold them and writes entry files
 * only on a change. execStarts rebuilds the value with execValue and compares text, so a line that
 * quotes the same path differently is not recognised.
 */
#include "platform/desktopEntry.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace pax::desktopEntry {

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Arguments join the line unquoted, so only ASCII passes: --at-login does, a=b and an empty
// argument do not.
bool isPlainWord(const QString& argument) {
    return !argument.isEmpty() && std::all_of(argument.begin(), argument.end(), [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-';
    });
}

// One argument in the Exec quoting of the Desktop Entry format, then escaped as every string
// value of an entry file is.
QString quotedArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
        if (c == u'%') {
            quoted += u'%'; // a literal percent sign, not a field code
        }
    }
    quoted += u'"';
    // Must follow the loop, as it also doubles the backslashes added there: $ becomes \$ and then
    // \\$, and one backslash ends up as four.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

} // namespace

QString execValue(const QString& applicationFile, const QStringList& arguments) {
    if (!QDir::isAbsolutePath(applicationFile) ||
        std::any_of(applicationFile.begin(), applicationFile.end(), isControl) ||
        !std::all_of(arguments.begin(), arguments.end(), isPlainWord)) {
        return QString();
    }
    QStringList words{quotedArgument(applicationFile)};
    words += arguments;
    return words.join(u' ');
}

bool execStarts(const QByteArray& line, const QString& applicationFile) {
    const QString program = execValue(applicationFile);
    if (program.isEmpty()) {
        return false;
    }
    const QByteArray wanted = QStringLiteral("Exec=%1").arg(program).toUtf8();
    const QByteArray given = line.trimmed();
    // After the closing quote only the end of the line or a space counts as a match.
    return given == wanted || given.startsWith(wanted + ' ');
}

bool keepFile(Files& files, const QString& path, const QByteArray& bytes) {
    // A file that cannot be read gives no value, which differs even from empty bytes, so it gets
    // written.
    if (files.readFile(path) == bytes) {
        return true;
    }
    return files.makeFolder(QFileInfo(path).path()) &&
           files.replaceFile(path, bytes, FileType::any());
}

} // namespace pax::desktopEntry

#include "platform/xdgAutostartItems.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace pax {

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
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
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

} // namespace

std::unique_ptr<xdgAutostartItems> xdgAutostartItems::forCurrentUser() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<xdgAutostartItems>(config + QStringLiteral("/autostart"));
}

QString xdgAutostartItems::entryPath() const {
    return m_folder + QStringLiteral("/paxtell.desktop");
}

QString xdgAutostartItems::execValue(const QString& applicationFile) {
    if (!QDir::isAbsolutePath(applicationFile) ||
        std::any_of(applicationFile.begin(), applicationFile.end(), isControl)) {
        return QString();
    }
    return quotedArgument(applicationFile);
}

bool xdgAutostartItems::addFile(const QString& applicationFile) {
    const QString exec = execValue(applicationFile);
    if (exec.isEmpty() || !m_files->makeFolder(m_folder)) {
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Paxtell\n"
                                         "Exec=%1\nTerminal=false\n")
                              .arg(exec);
    return m_files->replaceFile(entryPath(), entry.toUtf8(), FileType::any());
}

bool xdgAutostartItems::removeFile(const QString& applicationFile) {
    const QString exec = execValue(applicationFile);
    const std::optional<QByteArray> content =
        exec.isEmpty() ? std::nullopt : m_files->readFile(entryPath());
    if (!content) {
        return false;
    }
    const QByteArray wanted = QStringLiteral("Exec=%1").arg(exec).toUtf8();
    const QList<QByteArray> lines = content->split('\n');
    const bool ours = std::any_of(lines.begin(), lines.end(),
                                  [&](const QByteArray& line) { return line.trimmed() == wanted; });
    return ours && m_files->remove(entryPath());
}

} // namespace pax

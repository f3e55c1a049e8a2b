/*
 * Writes and deletes the single autostart entry of the program, with both operations going through
 * the same Files object and the same entryPath. Adding builds the complete text and leaves the
 * comparison with the existing file to desktopEntry::keepFile, while removing has to read the file
 * first to learn whose entry it is.
 */
#include "platform/xdgAutostartItems.h"

#include "platform/desktopEntry.h"

#include <QStandardPaths>

#include <algorithm>

namespace pax {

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

bool xdgAutostartItems::addFile(const QString& applicationFile) {
    // Tested before any file is touched, so a path that cannot be started leaves an existing entry
    // alone.
    const QString exec = desktopEntry::execValue(applicationFile, {atLoginArgument});
    if (exec.isEmpty()) {
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Paxtell\n"
                                         "Exec=%1\nTerminal=false\n")
                              .arg(exec);
    return desktopEntry::keepFile(*m_files, entryPath(), entry.toUtf8());
}

bool xdgAutostartItems::removeFile(const QString& applicationFile) {
    const std::optional<QByteArray> content = m_files->readFile(entryPath());
    if (!content) {
        return false;
    }
    // One matching line anywhere is enough, since the file need not have the layout that addFile
    // writes.
    const QList<QByteArray> lines = content->split('\n');
    const bool ours = std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
        return desktopEntry::execStarts(line, applicationFile);
    });
    return ours && m_files->remove(entryPath());
}

} // namespace pax

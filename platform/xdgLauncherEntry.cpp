/*
 * Writes the launcher entry and its icons below one data folder. The keep method first turns the
 * program path into an Exec value, then stores the icons and finally the entry, each through
 * desktopEntry::keepFile, and combines their results into one answer.
 */
#include "platform/xdgLauncherEntry.h"

#include "platform/desktopEntry.h"

#include <QStandardPaths>

namespace pax {

namespace {

// The single %1 takes the finished Exec value. QString::arg does not scan inserted text again
// within that call, so a percent sign in the path survives.
const QString kEntry = QStringLiteral("[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=Paxtell\n"
                                      "GenericName=Workgroup Status\n"
                                      "Comment=See who is in, who is out and what they are up to\n"
                                      "Exec=%1\n"
                                      "Icon=paxtell\n"
                                      "Terminal=false\n"
                                      "Categories=Network;Office;\n"
                                      "StartupWMClass=Paxtell\n");

} // namespace

std::unique_ptr<xdgLauncherEntry> xdgLauncherEntry::forCurrentUser() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<xdgLauncherEntry>(data);
}

QString xdgLauncherEntry::entryPath() const {
    return m_folder + QStringLiteral("/applications/paxtell.desktop");
}

QString xdgLauncherEntry::iconPath(int size) const {
    // Both places take the same number: size 48 gives "/icons/hicolor/48x48/apps/paxtell.png".
    return m_folder + QStringLiteral("/icons/hicolor/%1x%1/apps/paxtell.png").arg(size);
}

// The icons go first: an entry whose icon is missing shows a blank one.
bool xdgLauncherEntry::keep(const QString& applicationFile, const QMap<int, QByteArray>& icons) {
    // Checked first, so an unusable path leaves neither icons nor an entry behind.
    const QString exec = desktopEntry::execValue(applicationFile);
    if (exec.isEmpty()) {
        return false;
    }
    bool written = true;
    for (auto icon = icons.cbegin(); icon != icons.cend(); ++icon) {
        // With keepFile on the left, the remaining icons are still written after one has failed.
        // The entry below is written in that case too, and the result is then false.
        written = desktopEntry::keepFile(*m_files, iconPath(icon.key()), icon.value()) && written;
    }
    return desktopEntry::keepFile(*m_files, entryPath(), kEntry.arg(exec).toUtf8()) && written;
}

} // namespace pax

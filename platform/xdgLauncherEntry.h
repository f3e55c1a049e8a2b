#pragma once

#include "platform/Files.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

namespace pax {

// The program's entry in the desktop's launcher: the freedesktop desktop entry
// "applications/paxtell.desktop" and its icon "icons/hicolor/<n>x<n>/apps/paxtell.png" in the
// user's data folder. They are only ever written, never removed.
class xdgLauncherEntry {
public:
    explicit xdgLauncherEntry(const QString& dataFolder,
                              std::shared_ptr<Files> files = defaultFiles())
        : m_folder(dataFolder), m_files(std::move(files)) {}

    // The user's ($XDG_DATA_HOME); null when there is no data folder.
    static std::unique_ptr<xdgLauncherEntry> forCurrentUser();

    // Writes the entry that starts the program at applicationFile and the icons (PNG files by
    // their size in pixels), each only where the file does not hold the same bytes already, so
    // that a program moved elsewhere is started from its new place. False when the path cannot
    // start a program (see desktopEntry::execValue) or a file could not be written.
    bool keep(const QString& applicationFile, const QMap<int, QByteArray>& icons);

    QString entryPath() const;
    QString iconPath(int size) const;

    // The hicolor sizes the icon is given in.
    static constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};

private:
    QString m_folder;
    std::shared_ptr<Files> m_files;
};

} // namespace pax

// The program's entries on the desktop: the launcher's, and the login item, there exactly while
// the user wants the program started at login. Both are kept current at every start, so that a
// program moved or updated is found where it is now.

#include "app/app.h"
#include "app/bundleResources.h"
#include "platform/xdgLauncherEntry.h"
#include "settings/VKprefs.h"

#include <QBuffer>
#include <QImage>

namespace pax {

namespace {

// The icon at each size the launcher looks for, as PNG files.
QMap<int, QByteArray> launcherIcons(const QImage& picture) {
    QMap<int, QByteArray> icons;
    if (picture.isNull()) {
        return icons;
    }
    for (const int size : xdgLauncherEntry::iconSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(&buffer, "PNG");
        icons.insert(size, png);
    }
    return icons;
}

} // namespace

void app::keepDesktopEntries() {
    if (const auto launcher = xdgLauncherEntry::forCurrentUser()) {
        launcher->keep(m_environment.applicationFile,
                       launcherIcons(bundleResources::programIcon(m_environment.resourceRoot)));
    }
    changeStartupState(m_prefs->get(QStringLiteral("startupState")));
}

} // namespace pax

/*
 * Chooses the folders for settings and data, and splits the order entry of a settings list. The
 * folder functions build on each other: the shared folder falls back to the data folder, which
 * falls back to the settings folder and then to the program's own. They only work out a path and
 * make no folder, so the caller must see to it that the folder exists.
 */
#include "storage/PreferencesStuff.h"

#include "core/listUtilities.h"
#include "core/reportFailures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pax::PreferencesStuff {

namespace {

QString firstOf(std::initializer_list<QString> candidates) {
    for (const QString& folder : candidates) {
        if (!folder.isEmpty()) {
            return folder;
        }
    }
    return QString();
}

bool usableSharedFolder(const QString& path) {
    const QFileInfo info(path);
    // isWritable speaks only for this user, so the permission for others is tested too: mode 0777
    // is refused, while 0775 passes if this user may write there.
    return info.isDir() && info.isWritable() && !(info.permissions() & QFileDevice::WriteOther);
}

} // namespace

QString preferencesGetOSPrefsFolder() {
    return reportFailures(
        QStringLiteral("preferencesStuff.preferencesGetOSPrefsFolder"), QString(),
        [] { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); });
}

QString preferencesGetOSDataFolder() {
    return reportFailures(
        QStringLiteral("preferencesStuff.preferencesGetOSDataFolder"), QString(), [] {
            // The list is built before firstOf runs, so the later candidates are computed even
            // when the first one is used.
            return firstOf({QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                            preferencesGetOSPrefsFolder(), QCoreApplication::applicationDirPath()});
        });
}

QString preferencesGetOSAppSupportFolder(const QString& machineFolder) {
    return reportFailures(
        QStringLiteral("preferencesStuff.preferencesGetOSAppSupportFolder"), QString(), [&] {
            if (usableSharedFolder(machineFolder)) {
                return machineFolder;
            }
            return QDir(preferencesGetOSDataFolder()).filePath(kStorageFolderName);
        });
}

std::shared_ptr<list> prefrencesGetOrder(const hash& table) {
    return reportFailures(QStringLiteral("preferencesStuff.preferencesGetOrder"),
                          std::shared_ptr<list>(), [&] {
                              if (!table.defined(QStringLiteral("_"))) {
                                  return std::shared_ptr<list>();
                              }
                              return std::make_shared<list>(listUtilities::splitList(
                                  table.get(QStringLiteral("_")).toText(), QStringLiteral("\t")));
                          });
}

} // namespace pax::PreferencesStuff

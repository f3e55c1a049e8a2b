/*
 * Finds the storage folder, lets an import fill it from a version-1 folder when it is missing, and
 * keeps the Data folder inside it. No path is cached: each call looks at the disk again, so a
 * folder removed meanwhile is made anew.
 */
#include "storage/StorageFolders.h"

#include "platform/privateFolder.h"
#include "storage/PreferencesStuff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pax {

namespace {

const QString kVersion1FolderName = QStringLiteral("Paxtell");
const QString kDataFolderName = QStringLiteral("Data");

} // namespace

StorageFolders::StorageFolders(std::shared_ptr<Version1Import> import)
    : m_import(std::move(import)) {}

QString StorageFolders::getFolderStorage() {
    const QDir dataFolder(PreferencesStuff::preferencesGetOSDataFolder());
    const QString storage = dataFolder.filePath(PreferencesStuff::kStorageFolderName);
    if (QFileInfo::exists(storage)) {
        return storage;
    }
    const QString version1 = dataFolder.filePath(kVersion1FolderName);
    if (m_import && QFileInfo(version1).isDir() && m_import->importVersion1(version1, storage)) {
        // Whatever the copy made, the folder is ours alone.
        QFile::setPermissions(storage, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
    }
    // Also reached when the import is declined. Once the folder exists, the check at the top
    // returns early and the import is not offered again.
    makePrivateFolder(storage);
    return storage;
}

QString StorageFolders::getFolderData() {
    const QString data = QDir(getFolderStorage()).filePath(kDataFolderName);
    makePrivateFolder(data);
    return data;
}

} // namespace pax

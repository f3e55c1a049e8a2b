#pragma once

#include <QString>

#include <memory>

namespace pax {

// Asked when the storage folder is missing while a version-1 folder "Paxtell" lies beside it.
// The application offers the import to the user and copies what it takes.
class Version1Import {
public:
    virtual ~Version1Import() = default;
    // Fills storageFolder (not yet existing) from version1Folder; false when the user declines.
    virtual bool importVersion1(const QString& version1Folder, const QString& storageFolder) = 0;
};

// The program's own folders: the storage folder "Paxtell 2" in the user's data folder and its
// "Data" folder, both made 0700 when missing. The owner passes it to whoever needs the folders.
class StorageFolders {
public:
    // Without an import, a version-1 folder is left alone.
    explicit StorageFolders(std::shared_ptr<Version1Import> import = nullptr);

    // The storage folder, existing on return unless it could not be made.
    QString getFolderStorage();
    // "Data" inside the storage folder, made when missing.
    QString getFolderData();

private:
    std::shared_ptr<Version1Import> m_import;
};

} // namespace pax

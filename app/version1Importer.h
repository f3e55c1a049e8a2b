#pragma once

#include "storage/StorageFolders.h"

#include <QString>

namespace pax {

class Files;
class alertQuestions;
class loginItems;

// The first run's offer to take over the settings of version 1. Asked by StorageFolders when the
// storage folder is missing and the version-1 folder "Paxtell" lies beside it.
class version1Importer : public Version1Import {
public:
    // questions and login must outlive the importer; sharedFolder is where the directory files
    // of both versions lie (the machine folder, else the user's storage folder); applicationsFolder
    // holds version 1's program "Paxtell.app" for the login items.
    version1Importer(alertQuestions& questions, loginItems& login, QString sharedFolder,
                     QString applicationsFolder);

    // Asks; on "Yes" copies the directory file and the version-1 folder and adjusts the copied
    // identity and network settings. Either way version 1 stops starting at login. Copies are
    // files 0600 and folders 0700, links are not followed, an existing "Paxtell 2 users" is kept,
    // and a copy that fails does not stop the rest.
    bool importVersion1(const QString& version1Folder, const QString& storageFolder) override;

    // Version 1's "startupState" becomes launch off, background off, and its program leaves the
    // login items.
    void turnOffOldAutoLaunch(const QString& version1Folder);

private:
    void copyVersion1(const QString& version1Folder, const QString& storageFolder);
    // "Paxtell Users" to "Paxtell 2 users" in the shared folder; an existing copy is kept.
    void copyDirectoryFile(Files& files, const QString& version1Folder,
                           const QString& storageFolder) const;

    alertQuestions& m_questions;
    loginItems& m_login;
    QString m_sharedFolder;
    QString m_applicationsFolder;
};

} // namespace pax

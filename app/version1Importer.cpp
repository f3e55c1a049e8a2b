#include "app/version1Importer.h"

#include "app/alertQuestions.h"
#include "core/plainName.h"
#include "platform/Files.h"
#include "platform/loginItems.h"
#include "platform/privateFolder.h"
#include "settings/startupItemsState.h"
#include "settings/startupItemsUtils.h"
#include "storage/fileHash.h"

#include <QDir>
#include <QFileInfo>

namespace pax {

namespace {

const QString kQuestion =
    QStringLiteral("Would you like to import your Paxtell 1 settings and preferences?");
const QString kDataFolderName = QStringLiteral("Data");
const QString kOldDirectoryFile = QStringLiteral("Paxtell Users");
const QString kNewDirectoryFile = QStringLiteral("Paxtell 2 users");
const QString kSettingsFileType = QStringLiteral("prefs");
const QString kNameKey = QStringLiteral("name");
const qint64 kCopyChunk = 64 * 1024;

QString childOf(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

// Two spellings of one place compare equal once it exists.
bool samePlace(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    if (!canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath()) {
        return true;
    }
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

bool isInside(const QString& path, const QString& folder) {
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() &&
           (inner == outer || inner.startsWith(outer + u'/'));
}

// A regular file copied into a new file of ours (0600). A link, a pipe or a device is no file
// to copy, and a target that exists already is kept as it is.
bool copyRegularFile(Files& files, const QString& source, const QString& target) {
    const QFileInfo info(source);
    if (info.isSymLink() || !info.isFile()) {
        return false;
    }
    const auto in = files.openFile(source);
    const auto out = in ? files.createFile(target) : nullptr;
    if (!out) {
        return false;
    }
    for (;;) {
        const auto bytes = in->read(kCopyChunk);
        if (!bytes || (!bytes->isEmpty() && !out->append(*bytes))) {
            return false; // the unfinished target is removed with out
        }
        if (bytes->isEmpty()) {
            return out->finish();
        }
    }
}

// Everything in the source folder copied into target, made 0700 when missing. Links are
// neither followed nor copied, so nothing outside the source is reached. True when every item
// was copied.
bool copyFolderContents(Files& files, const QString& source, const QString& target) {
    if (!files.makeFolder(target)) {
        return false;
    }
    bool copiedAll = true;
    for (const QString& name : files.list(source)) {
        const QString from = childOf(source, name);
        const QString to = childOf(target, name);
        const QFileInfo info(from);
        if (info.isDir() && !info.isSymLink()) {
            copiedAll = copyFolderContents(files, from, to) && copiedAll;
        } else {
            copiedAll = copyRegularFile(files, from, to) && copiedAll;
        }
    }
    return copiedAll;
}

QString nameIn(const fileHash& identity) {
    const Variant name = identity.get(kNameKey);
    if (!name.isText() || name.toText().isEmpty() || !isPlainName(name.toText())) {
        return QString();
    }
    return name.toText();
}

// Version 1 kept the identity plain or enciphered; the name from either form, or empty.
QString readVersion1Name(fileHash& identity) {
    identity.load();
    QString name = nameIn(identity);
    if (name.isEmpty()) {
        identity.clear();
        identity.loadEncrypted();
        name = nameIn(identity);
    }
    return name;
}

// The copied identity keeps the name alone, enciphered as the identity store keeps it. Without
// a name the file goes: an identity without one would give the node an empty name, where a
// missing identity makes the program ask for it.
void keepOnlyName(const QString& dataFolder) {
    fileHash identity(childOf(dataFolder, QStringLiteral("identity")), kSettingsFileType);
    const QString name = readVersion1Name(identity);
    if (name.isEmpty()) {
        identity.files().remove(identity.file());
        return;
    }
    identity.clear();
    identity.set(kNameKey, name);
    identity.saveEncrypted();
}

void turnOffBonjour(const QString& dataFolder) {
    fileHash networking(childOf(dataFolder, QStringLiteral("networking")), kSettingsFileType);
    networking.load();
    networking.set(QStringLiteral("useRendezvous"), false);
    networking.save();
}

} // namespace

version1Importer::version1Importer(alertQuestions& questions, loginItems& login,
                                   QString sharedFolder, QString applicationsFolder)
    : m_questions(questions), m_login(login), m_sharedFolder(std::move(sharedFolder)),
      m_applicationsFolder(std::move(applicationsFolder)) {}

bool version1Importer::importVersion1(const QString& version1Folder, const QString& storageFolder) {
    const bool accepted = m_questions.askYesNo(kQuestion, QString());
    if (accepted) {
        copyVersion1(version1Folder, storageFolder);
    }
    turnOffOldAutoLaunch(version1Folder);
    return accepted;
}

void version1Importer::copyVersion1(const QString& version1Folder, const QString& storageFolder) {
    // Made first: without a machine folder the directory file goes into it.
    makePrivateFolder(storageFolder);
    const auto files = defaultFiles();
    copyDirectoryFile(*files, version1Folder, storageFolder);
    if (!isInside(storageFolder, version1Folder)) {
        copyFolderContents(*files, version1Folder, storageFolder);
    }
    const QString data = childOf(storageFolder, kDataFolderName);
    makePrivateFolder(data);
    keepOnlyName(data);
    turnOffBonjour(data);
}

void version1Importer::copyDirectoryFile(Files& files, const QString& version1Folder,
                                         const QString& storageFolder) const {
    // Without a machine folder version 1 kept its directory file among its own files.
    const bool noMachineFolder = samePlace(m_sharedFolder, storageFolder);
    const QString oldFile =
        childOf(noMachineFolder ? version1Folder : m_sharedFolder, kOldDirectoryFile);
    copyRegularFile(files, oldFile, childOf(m_sharedFolder, kNewDirectoryFile));
}

void version1Importer::turnOffOldAutoLaunch(const QString& version1Folder) {
    const auto off = std::make_shared<startupItemsState>(false, false);
    fileHash settings(childOf(childOf(version1Folder, QStringLiteral("Preferences")),
                              QStringLiteral("preferences")),
                      kSettingsFileType);
    settings.load();
    settings.set(QStringLiteral("startupState"), off);
    settings.save();
    startupItemsUtils::startupItemsUtilsSetStartupState(
        childOf(m_applicationsFolder, QStringLiteral("Paxtell.app")), *off, &m_login);
}

} // namespace pax

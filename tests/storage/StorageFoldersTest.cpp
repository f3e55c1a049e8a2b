/*
 * The tests here settle which folders the program uses: how the XDG variables pick the user's own,
 * when a machine-wide folder is taken instead, what modes created folders get and when an older
 * storage folder is offered for import. The fixture points HOME and both XDG variables into a
 * temporary folder, which keeps the tests out of the real user's files. A last test reads the
 * order of an ordered list from a table.
 */
#include "storage/StorageFolders.h"
#include "core/aHash.h"
#include "storage/PreferencesStuff.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

using namespace PreferencesStuff;

class FoldersTest : public ::testing::Test {
protected:
    FoldersTest() {
        environment.set("HOME", QFile::encodeName(at("home")));
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(at("config")));
        environment.set("XDG_DATA_HOME", QFile::encodeName(at("data")));
    }
    QString at(const QString& name) const { return QDir(scratch.path()).filePath(name); }

    QTemporaryDir scratch;
    // Declared after scratch, so it is destroyed first, while the folder its variables name still
    // exists.
    ScopedEnvironment environment;
};

TEST_F(FoldersTest, TheUsersFoldersFollowTheXdgVariables) {
    EXPECT_EQ(preferencesGetOSPrefsFolder(), at("config"));
    EXPECT_EQ(preferencesGetOSDataFolder(), at("data"));
    environment.unset("XDG_CONFIG_HOME");
    environment.unset("XDG_DATA_HOME");
    EXPECT_EQ(preferencesGetOSPrefsFolder(), at("home/.config"));
    EXPECT_EQ(preferencesGetOSDataFolder(), at("home/.local/share"));
}

TEST_F(FoldersTest, TheSharedFolderIsTheMachinesOnlyWhenItIsSafe) {
    const QString machine = at("machine");
    const QString own = QDir(at("data")).filePath("Paxtell 2");
    EXPECT_EQ(preferencesGetOSAppSupportFolder(machine), own);
    QDir().mkdir(machine);
    // mkdir leaves the mode to the umask, so 0770 is set outright. Write for the group is
    // accepted; adding write for others, which makes 0772, is the one change that sends the answer
    // back to the user's own folder.
    QFile::setPermissions(machine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup);
    EXPECT_EQ(preferencesGetOSAppSupportFolder(machine), machine);
    QFile::setPermissions(machine, QFile::permissions(machine) | QFile::WriteOther);
    EXPECT_EQ(preferencesGetOSAppSupportFolder(machine), own);
}

TEST_F(FoldersTest, StorageAndDataFoldersAreMadePrivate) {
    StorageFolders folders;
    const QString storage = QDir(at("data")).filePath("Paxtell 2");
    // The data folder itself does not exist yet, so one call makes three levels. The mode is
    // checked at each, since a level made under a common umask of 022 would come out as 0755.
    EXPECT_EQ(folders.getFolderData(), QDir(storage).filePath("Data"));
    EXPECT_EQ(testing::modeOf(storage), 0700u);
    EXPECT_EQ(testing::modeOf(QDir(storage).filePath("Data")), 0700u);
    EXPECT_EQ(testing::modeOf(at("data")), 0700u);
    EXPECT_EQ(folders.getFolderStorage(), storage);
}

class ScriptedImport : public Version1Import {
public:
    bool importVersion1(const QString& version1Folder, const QString& storageFolder) override {
        asked.append(version1Folder);
        if (accept) {
            // The storage folder is missing when an import is asked for, and QFile::copy does not
            // create folders.
            QDir().mkpath(storageFolder);
            QFile::copy(QDir(version1Folder).filePath("identity"),
                        QDir(storageFolder).filePath("identity"));
        }
        return accept;
    }
    bool accept = false;
    QStringList asked;
};

TEST_F(FoldersTest, AVersionOneFolderIsOfferedOnlyWhileTheStorageFolderIsMissing) {
    auto import = std::make_shared<ScriptedImport>();
    StorageFolders folders(import);
    folders.getFolderStorage();
    EXPECT_TRUE(import->asked.isEmpty()); // no version-1 folder

    const QString version1 = QDir(at("data")).filePath("Paxtell");
    QDir().mkpath(version1);
    testing::writeBytes(QDir(version1).filePath("identity"), "sealed");
    folders.getFolderStorage();
    EXPECT_TRUE(import->asked.isEmpty()); // the storage folder exists now

    const QString storage = QDir(at("data")).filePath("Paxtell 2");
    QDir(storage).removeRecursively();
    folders.getFolderStorage();
    EXPECT_EQ(import->asked, QStringList{version1});
    EXPECT_TRUE(testing::folderItems(storage).isEmpty()); // declined: an empty folder

    QDir(storage).removeRecursively();
    import->accept = true;
    folders.getFolderStorage();
    EXPECT_EQ(testing::folderItems(storage), QStringList{"identity"});
    // The import made the folder with the umask's mode, so 0700 here means that the mode is set
    // after an import too.
    EXPECT_EQ(testing::modeOf(storage), 0700u);
}

TEST(PreferencesStuff, TheOrderOfAnOrderedList) {
    aHash table;
    // A table without the _ entry gives null, one with it gives a list, if only of length 0. The
    // entry's text is split at tabs, so In, tab, Out gives two items.
    EXPECT_EQ(prefrencesGetOrder(table), nullptr);
    table.set("_", "");
    ASSERT_NE(prefrencesGetOrder(table), nullptr);
    EXPECT_EQ(prefrencesGetOrder(table)->len(), 0);
    table.set("_", "In\tOut");
    const auto order = prefrencesGetOrder(table);
    ASSERT_EQ(order->len(), 2);
    EXPECT_EQ(order->get(0), Variant("In"));
    EXPECT_EQ(order->get(1), Variant("Out"));
}

} // namespace
} // namespace pax

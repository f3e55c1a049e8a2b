/*
 * Checks the one-time import of a version-1 folder when the storage folder is first asked for.
 * Each test lays out folders in a scratch directory, which the environment variables make the
 * program take for the user's own, scripts the answers and runs StorageFolders with an importer.
 * It then compares the new storage folder, the version-1 folder and the recorded login item calls
 * with what was there before. A storage folder that already exists means the question was settled,
 * so tests that run the import again have to remove it first.
 */
#include "app/version1Importer.h"

#include "app/alertQuestions.h"
#include "platform/loginItems.h"
#include "settings/myFactory.h"
#include "settings/startupItemsState.h"
#include "storage/StorageFolders.h"
#include "storage/fileHash.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pax {
namespace {

using testing::fileBytes;
using testing::folderItems;
using testing::modeOf;
using testing::writeBytes;

const QString kQuestion =
    QStringLiteral("Would you like to import your Paxtell 1 settings and preferences?");

// Answers the questions from a script; a question beyond the script fails the test.
class ScriptedQuestions : public alertQuestions {
public:
    // Answers are used up from the front. Each question is noted as error, a bar and explanation,
    // so one without an explanation ends in the bar.
    bool askYesNo(const QString& error, const QString& explanation) override {
        asked.append(error + u'|' + explanation);
        if (answers.isEmpty()) {
            ADD_FAILURE() << "unexpected question: " << error.toStdString();
            return false;
        }
        return answers.takeFirst();
    }
    QList<bool> answers;
    QStringList asked;
};

// Reports success and touches no real login entries, so the calls can be compared and the machine
// stays as it was.
class RecordingLoginItems : public loginItems {
public:
    bool addFile(const QString& file) override {
        calls.append("add " + file);
        return true;
    }
    bool removeFile(const QString& file) override {
        calls.append("remove " + file);
        return true;
    }
    QStringList calls;
};

// Every file under a folder by its relative path, with its bytes; links and folders are left out.
QMap<QString, QByteArray> filesUnder(const QString& folder) {
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The file filter also lets through links that point to files, so they are sorted out
        // here. The map is ordered by path, which lets two listings be compared directly.
        if (!it.fileInfo().isSymLink()) {
            found.insert(QDir(folder).relativeFilePath(path), fileBytes(path));
        }
    }
    return found;
}

class Version1ImportTest : public ::testing::Test {
protected:
    Version1ImportTest() {
        // The folders must be redirected before anything asks for them, or the tests would work on
        // the real home. With XDG_DATA_HOME at "data", version 1 lives in "data/Paxtell" and the
        // storage folder is "data/Paxtell 2".
        environment.set("HOME", QFile::encodeName(at("home")));
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(at("config")));
        environment.set("XDG_DATA_HOME", QFile::encodeName(at("data")));
        QDir().mkpath(at("data"));
        QDir().mkpath(at("machine"));
        myFactory::registerFactory();
    }

    QString at(const QString& name) const { return QDir(scratch.path()).filePath(name); }
    QString version1(const QString& item = QString()) const {
        return item.isEmpty() ? at("data/Paxtell") : at("data/Paxtell/" + item);
    }
    QString storage(const QString& item = QString()) const {
        return item.isEmpty() ? at("data/Paxtell 2") : at("data/Paxtell 2/" + item);
    }

    // Writes a store as the program would, making its parent folder first.
    static void saveStore(const QString& file, const QList<QPair<QString, Variant>>& pairs,
                          bool enciphered = false) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        fileHash store(file, "prefs");
        for (const auto& [key, value] : pairs) {
            store.set(key, value);
        }
        // ASSERT_TRUE needs a function returning void and leaves just this one; the calling test
        // goes on, with the failure recorded.
        ASSERT_TRUE(enciphered ? store.saveEncrypted() : store.save());
    }

    // A version-1 folder as version 1 left it: launched at login, Bonjour on, a named identity.
    void makeVersion1() {
        saveStore(version1("Preferences/preferences"),
                  {{"logLevel", qint32(4)},
                   {"startupState", std::make_shared<startupItemsState>(true, true)}});
        saveStore(version1("Data/networking"),
                  {{"listenPort", qint32(23150)}, {"useRendezvous", true}});
        // Enciphered and with a password, so a test can tell that the name comes across and the
        // password does not.
        saveStore(version1("Data/identity"), {{"name", "Ann Lee"}, {"password", "secret"}}, true);
        QDir().mkpath(version1("Data/messages/inbox"));
        writeBytes(version1("Data/messages/inbox/m1"), "mail\r\n");
        // Opens the mail and its folder to others on purpose, so that private modes in the copy
        // cannot have come from the source.
        QFile::setPermissions(version1("Data/messages/inbox/m1"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::ReadOther);
        QFile::setPermissions(version1("Data/messages"), QFile::permissions(version1("Data")) |
                                                             QFile::ReadOther | QFile::ExeOther);
    }

    // Stands for one start of the program, with a new importer each time; a second call in the
    // same test is the next start.
    QString runStorageFolders(const QString& sharedFolder) {
        auto importer =
            std::make_shared<version1Importer>(questions, login, sharedFolder, at("apps"));
        return StorageFolders(importer).getFolderStorage();
    }

    // Reads the state from disk again, so a change made only in memory would not count. The shared
    // pointer keeps the state alive after the local store is gone.
    static std::shared_ptr<startupItemsState> startupStateOf(const QString& settingsFile) {
        fileHash settings(settingsFile);
        settings.load();
        return settings.get("startupState").objectAs<startupItemsState>();
    }

    QTemporaryDir scratch;
    ScopedEnvironment environment;
    ScriptedQuestions questions;
    RecordingLoginItems login;
};

TEST_F(Version1ImportTest, WithoutAVersion1FolderNothingIsAsked) {
    EXPECT_EQ(runStorageFolders(at("machine")), storage());
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(folderItems(storage()).isEmpty());
    EXPECT_TRUE(login.calls.isEmpty());
}

TEST_F(Version1ImportTest, NoLeavesAnEmptyFolderAndStopsVersion1AtLogin) {
    makeVersion1();
    // Taken before the run, as the import itself changes one file of version 1.
    const auto before = filesUnder(version1());
    questions.answers = {false};

    EXPECT_EQ(runStorageFolders(at("machine")), storage());
    EXPECT_EQ(questions.asked, QStringList{kQuestion + "|"});
    EXPECT_TRUE(folderItems(storage()).isEmpty());
    EXPECT_EQ(modeOf(storage()), 0700u);
    EXPECT_TRUE(folderItems(at("machine")).isEmpty());

    const auto state = startupStateOf(version1("Preferences/preferences"));
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->launch);
    // Both flags were saved as true, so both must have been switched off.
    EXPECT_FALSE(state->inBackground);
    EXPECT_EQ(login.calls, QStringList{"remove " + at("apps/Paxtell.app")});
    auto after = filesUnder(version1());
    // The preferences are the one file meant to change, so they leave both listings; the rest must
    // match byte for byte.
    after.remove("Preferences/preferences");
    auto expected = before;
    expected.remove("Preferences/preferences");
    EXPECT_EQ(after, expected);

    // Decided once: the next start finds the folder and asks nothing.
    EXPECT_EQ(runStorageFolders(at("machine")), storage());
    // The single scripted answer is used up by now, so a second question would also fail inside
    // ScriptedQuestions.
    EXPECT_EQ(questions.asked.size(), 1);
}

TEST_F(Version1ImportTest, YesCopiesEverythingAndAdjustsTheCopiedSettings) {
    makeVersion1();
    writeBytes(at("machine/Paxtell Users"), "directory\r\n");
    const auto before = filesUnder(version1());
    questions.answers = {true};

    EXPECT_EQ(runStorageFolders(at("machine")), storage());

    // Every file is there, ours alone; the two adjusted ones are looked at below.
    auto copied = filesUnder(storage());
    // Comparing the whole key lists catches an extra file as well as a missing one.
    EXPECT_EQ(QStringList(copied.keys()), QStringList(before.keys()));
    QDirIterator it(storage(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The mail was readable by group and others in the source, so 0600 here shows that modes
        // are narrowed and not carried over.
        EXPECT_EQ(modeOf(path), it.fileInfo().isDir() ? 0700u : 0600u) << path.toStdString();
    }
    EXPECT_EQ(copied.value("Data/messages/inbox/m1"), "mail\r\n");
    // Compared with the listing from before the run: the copy still has launch at login on,
    // although version 1's own file has it off by now.
    EXPECT_EQ(copied.value("Preferences/preferences"), before.value("Preferences/preferences"));

    fileHash identity(storage("Data/identity"));
    EXPECT_FALSE(fileBytes(identity.file()).contains("Ann Lee")) << "stored in the clear";
    ASSERT_TRUE(identity.loadEncrypted());
    // The source held a name and a password; the name alone may arrive.
    QStringList keys;
    identity.keysAsStringList(keys);
    EXPECT_EQ(keys, QStringList{"name"});
    EXPECT_EQ(identity.get("name").toText(), "Ann Lee");

    fileHash networking(storage("Data/networking"));
    ASSERT_TRUE(networking.load());
    // One value is turned over, from true to false, while the port beside it stays 23150, so the
    // file is adjusted and not written anew.
    EXPECT_FALSE(networking.get("useRendezvous").toBoolean());
    EXPECT_EQ(networking.get("listenPort").toInteger(), 23150);

    // The shared directory goes to its new name inside the machine folder, which is why it does
    // not appear among the files of the storage folder.
    EXPECT_EQ(fileBytes(at("machine/Paxtell 2 users")), "directory\r\n");
    EXPECT_EQ(modeOf(at("machine/Paxtell 2 users")), 0600u);

    // Version 1 keeps its files; only its launch at login is turned off.
    auto after = filesUnder(version1());
    EXPECT_FALSE(startupStateOf(version1("Preferences/preferences"))->launch);
    after.remove("Preferences/preferences");
    auto expected = before;
    expected.remove("Preferences/preferences");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(login.calls, QStringList{"remove " + at("apps/Paxtell.app")});
}

TEST_F(Version1ImportTest, TheNameIsKeptOnlyWhenOneWasRead) {
    // Covers both ways the identity may have been stored. In the first case a plain file with name
    // and password must become an enciphered one holding "Ann" alone; a missing, empty or broken
    // name must leave no file at all.
    const struct {
        const char* what;
        QList<QPair<QString, Variant>> pairs; // empty: no identity file
        bool enciphered;
        QString kept; // empty: no identity file afterwards
    } cases[] = {
        {"plain name", {{"name", "Ann"}, {"password", "x"}}, false, "Ann"},
        {"enciphered name", {{"name", "Bob"}}, true, "Bob"},
        {"no identity file", {}, false, ""},
        {"no name", {{"password", "x"}}, true, ""},
        {"empty name", {{"name", ""}}, true, ""},
        {"name with a line break", {{"name", "A\nB"}}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders go before each case: leftovers of version 1 would mix the cases, and an
        // existing storage folder would end the run without a question.
        QDir(version1()).removeRecursively();
        QDir(storage()).removeRecursively();
        QDir().mkpath(version1("Data"));
        if (!c.pairs.isEmpty()) {
            saveStore(version1("Data/identity"), c.pairs, c.enciphered);
        }
        questions.answers = {true};
        runStorageFolders(at("machine"));

        fileHash identity(storage("Data/identity"));
        if (c.kept.isEmpty()) {
            EXPECT_FALSE(QFile::exists(identity.file()));
        } else {
            ASSERT_TRUE(identity.loadEncrypted());
            // A length of 1 shows that the password was dropped along with anything else that is
            // not the name.
            EXPECT_EQ(identity.len(), 1);
            EXPECT_EQ(identity.get("name").toText(), c.kept);
        }
        // Without a version-1 networking file the copy holds Bonjour off alone.
        fileHash networking(storage("Data/networking"));
        ASSERT_TRUE(networking.load());
        EXPECT_EQ(networking.len(), 1);
        EXPECT_FALSE(networking.get("useRendezvous").toBoolean());
    }
}

TEST_F(Version1ImportTest, AnExistingDirectoryFileIsKept) {
    makeVersion1();
    writeBytes(at("machine/Paxtell Users"), "version 1\r\n");
    // The new name is already taken, as when another user of the machine imported first; its bytes
    // must survive the import.
    writeBytes(at("machine/Paxtell 2 users"), "already ours\r\n");
    questions.answers = {true};
    runStorageFolders(at("machine"));
    EXPECT_EQ(fileBytes(at("machine/Paxtell 2 users")), "already ours\r\n");
    EXPECT_TRUE(QFile::exists(storage("Data/identity"))); // the import went on
}

TEST_F(Version1ImportTest, WithoutAMachineFolderTheDirectoryComesFromTheVersion1Folder) {
    makeVersion1();
    writeBytes(version1("Paxtell Users"), "version 1 list\r\n");
    // A decoy: if the importer looked in the machine folder here, these bytes would turn up in the
    // result.
    writeBytes(at("machine/Paxtell Users"), "not this one\r\n");
    questions.answers = {true};
    // Without a machine folder the shared folder is the storage folder itself.
    runStorageFolders(storage());
    EXPECT_EQ(fileBytes(storage("Paxtell 2 users")), "version 1 list\r\n");
    EXPECT_EQ(modeOf(storage("Paxtell 2 users")), 0600u);
    // The old file comes along under its own name too, as part of the plain copy of the folder.
    EXPECT_EQ(fileBytes(storage("Paxtell Users")), "version 1 list\r\n");
}

TEST_F(Version1ImportTest, LinksAndSpecialFilesAreNotCopied) {
    makeVersion1();
    // The targets lie outside the version-1 folder, so following either link would bring in files
    // that are not part of it.
    QDir().mkpath(at("elsewhere"));
    writeBytes(at("elsewhere/secret"), "not version 1's\r\n");
    QFile::link(at("elsewhere/secret"), version1("Data/linked file"));
    QFile::link(at("elsewhere"), version1("Data/linked folder"));
    // Opening a pipe for reading waits for a writer, so an importer that tried to copy this one
    // could hang the start.
    ASSERT_EQ(::mkfifo(QFile::encodeName(version1("Data/pipe")).constData(), 0600), 0);
    writeBytes(at("machine/secret"), "machine secret\r\n");
    // The directory file in the machine folder is read by a separate step, so a link is tried
    // there as well.
    QFile::link(at("machine/secret"), at("machine/Paxtell Users"));
    questions.answers = {true};

    runStorageFolders(at("machine"));
    const QStringList copied = folderItems(storage("Data"));
    EXPECT_FALSE(copied.contains("linked file"));
    EXPECT_FALSE(copied.contains("linked folder"));
    EXPECT_FALSE(copied.contains("pipe"));
    EXPECT_TRUE(copied.contains("messages")); // the rest still came
    EXPECT_FALSE(QFile::exists(at("machine/Paxtell 2 users")));
}

TEST_F(Version1ImportTest, AVersion1FolderHoldingTheStorageFolderIsNotCopiedIntoItself) {
    // The version-1 folder is a link to its own parent, so it contains "Paxtell 2", the very
    // folder being filled. A copy that went ahead would meet its own output.
    QFile::link(at("data"), version1());
    questions.answers = {true};
    EXPECT_EQ(runStorageFolders(at("machine")), storage());
    // Data is there because the networking settings are written after a yes even when version 1
    // had none, as the test of the names shows; nothing else was copied.
    EXPECT_EQ(folderItems(storage()), QStringList{"Data"});
}

} // namespace
} // namespace pax

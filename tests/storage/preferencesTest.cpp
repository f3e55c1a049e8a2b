/*
 * Checks a preferences store that tells registered clients when a key is set, adds missing
 * defaults on opening and writes its file only on certain calls. set() reaches a key's receivers
 * in the order they registered, with the key, the new and the old value; set_(), deleteKey() and
 * clear() change the table silently. setSave() and the applyChanges family also write.
 * RecordingPrefsClient keeps the calls, a shared journal shows their order across clients, and the
 * FaultInjectingFiles counts the writes.
 */
#include "storage/preferences.h"
#include "core/Exceptions.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/RecordingPrefsClient.h"
#include "tests/support/RecordingReportHost.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

using Call = RecordingPrefsClient::Call;
using testing::fileBytes;

// Opens after its writer is in place, as a subclass that replaces parts of the opening does.
class WatchedPrefs : public preferences {
public:
    WatchedPrefs(const QString& folder, const hash* defaults, std::shared_ptr<Files> writer,
                 const QString& subfolder = QString()) {
        // The writer has to be in place before initialize(), which may already write the file to
        // store missing defaults; that write has to be counted too.
        setFiles(std::move(writer));
        initialize(folder, defaults, "preferences", "prefs", subfolder);
    }
};

class PreferencesTest : public ::testing::Test {
protected:
    QString file() const { return QDir(folder.path()).filePath("preferences"); }
    // Each call opens another store on the same file with the same writer, so the write counts add
    // up over a test.
    std::unique_ptr<WatchedPrefs> open(const hash* defaults = nullptr) {
        return std::make_unique<WatchedPrefs>(folder.path(), defaults, writer);
    }

    QTemporaryDir folder;
    std::shared_ptr<FaultInjectingFiles> writer = std::make_shared<FaultInjectingFiles>();
};

TEST_F(PreferencesTest, SetTellsEachReceiverOfTheKeyNewAndOldValue) {
    QStringList journal;
    RecordingPrefsClient first("first", &journal);
    RecordingPrefsClient second("second", &journal);
    RecordingPrefsClient elsewhere("elsewhere", &journal);
    auto prefs = open();
    prefs->registerPrefClient(&first, "logLevel");
    prefs->registerPrefClient(&second, "LOGLEVEL");
    // Keys match whatever their case, and a second registration of the same client counts
    // separately, so first is called twice for each change.
    prefs->registerPrefClient(&first, "loglevel");
    prefs->registerPrefClient(&elsewhere, "sendSound");
    EXPECT_TRUE(journal.isEmpty()); // registering calls nobody

    prefs->set("logLevel", qint32(4));
    prefs->set("LogLevel", qint32(4)); // unchanged, still told
    // Two sets times three registrations make six calls. The clients get the spelling passed to
    // set(), not the one they registered with.
    EXPECT_EQ(journal, QStringList({"first:logLevel", "second:logLevel", "first:logLevel",
                                    "first:LogLevel", "second:LogLevel", "first:LogLevel"}));
    EXPECT_EQ(first.calls.at(0), (Call{"logLevel", qint32(4), Variant()}));
    EXPECT_EQ(second.calls.at(1), (Call{"LogLevel", qint32(4), qint32(4)}));

    journal.clear();
    prefs->notifyClients("sendSound");
    // The key has never been set, so both the new and the old value are nil.
    EXPECT_EQ(elsewhere.calls.at(0), (Call{"sendSound", Variant(), Variant()}));
    // Removes both of first's registrations, though they were made under different spellings.
    prefs->unregisterPrefClientAll(&first);
    prefs->set("logLevel", qint32(5));
    EXPECT_EQ(journal, QStringList({"elsewhere:sendSound", "second:logLevel"}));
}

TEST_F(PreferencesTest, AReceiverThatGoesWithItsRegistrationIsNeverCalledAgain) {
    QStringList journal;
    RecordingPrefsClient first("first", &journal);
    RecordingPrefsClient last("last", &journal);
    auto prefs = open();
    // The registration lasts as long as this object, so it has to be kept in a variable for the
    // whole test.
    const Registration firstHears = prefs->registerPrefClientScoped(&first, "k");
    {
        // A window that forgot to unregister: its registration goes with it.
        auto window = std::make_unique<RecordingPrefsClient>("window", &journal);
        // Declared after window and so destroyed before it: the client is unregistered while it
        // still exists.
        const Registration windowHears = prefs->registerPrefClientScoped(window.get(), "k");
        const Registration firstAgain = prefs->registerPrefClientScoped(&first, "K");
        prefs->set("k", qint32(1));
    }
    const Registration lastHears = prefs->registerPrefClientScoped(&last, "k");
    prefs->set("k", qint32(2));
    // The first set reaches first, window and first again. Once the block has ended, the second
    // set reaches only first and last.
    EXPECT_EQ(journal, QStringList({"first:k", "window:k", "first:k", "first:k", "last:k"}));

    Registration outliving = prefs->registerPrefClientScoped(&last, "k");
    prefs.reset();
    outliving.reset(); // its store is gone: nothing to do
    EXPECT_FALSE(outliving.isActive());
}

TEST_F(PreferencesTest, OnlySetNotifiesAndOnlySavingWrites) {
    RecordingPrefsClient client;
    auto prefs = open();
    prefs->registerPrefClient(&client, "k");
    prefs->set_("k", qint32(1));
    prefs->deleteKey("k");
    prefs->set_("k", qint32(2));
    prefs->clear();
    EXPECT_TRUE(client.calls.empty());

    prefs->set("k", qint32(3));
    EXPECT_EQ(writer->writes, 0);
    EXPECT_FALSE(QFile::exists(file()));
    prefs->setSave("k", qint32(4));
    EXPECT_EQ(writer->writes, 1);
    EXPECT_EQ(fileBytes(file()), QByteArray("k\r\ni4\r\n"));
    // The calls come from set() and setSave(). The registration outlived the deleteKey() and
    // clear() above, which remove values and not receivers.
    EXPECT_EQ(client.calls.size(), 2u);
}

TEST_F(PreferencesTest, OpeningAddsTheMissingDefaultsSilentlyAndSavesOnce) {
    // The file already holds a = 9 and extra = true. Opening must keep both, ignore the default 1
    // for a, and add b and c at the end.
    testing::writeBytes(file(), "a\r\ni9\r\nextra\r\nbt\r\n");
    aHash defaults;
    defaults.set("a", qint32(1));
    defaults.set("b", qint32(2));
    defaults.set("c", "three");
    auto prefs = open(&defaults);
    EXPECT_EQ(writer->writes, 1);
    EXPECT_EQ(fileBytes(file()),
              QByteArray("a\r\ni9\r\nextra\r\nbt\r\nb\r\ni2\r\nc\r\nsthree\r\n"));

    auto again = open(&defaults);
    // Nothing was missing this time, so the second opening did not write.
    EXPECT_EQ(writer->writes, 1);
    EXPECT_EQ(again->get("a"), Variant(qint32(9)));

    QFile::remove(file());
    open(nullptr);
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(PreferencesTest, ASubfolderIsMadeForTheFile) {
    aHash defaults;
    defaults.set("logLevel", qint32(-1));
    WatchedPrefs prefs(folder.path(), &defaults, writer, "Preferences");
    const QString sub = QDir(folder.path()).filePath("Preferences");
    // Mode 0700 lets only the owner list, enter or change the folder.
    EXPECT_EQ(testing::modeOf(sub), 0700u);
    EXPECT_EQ(prefs.file(), QDir(sub).filePath("preferences"));
    EXPECT_EQ(fileBytes(prefs.file()), QByteArray("logLevel\r\ni-1\r\n"));

    // With an empty subfolder name the file goes straight into the folder, under the name given.
    preferences plain(folder.path(), &defaults, "networking", "prefs", QString());
    EXPECT_EQ(fileBytes(QDir(folder.path()).filePath("networking")), fileBytes(prefs.file()));
}

TEST_F(PreferencesTest, ApplyingChangesNotifiesPairByPairAndWritesOnce) {
    RecordingPrefsClient client;
    auto prefs = open();
    for (const char* key : {"x", "y", "z"}) {
        prefs->registerPrefClient(&client, key);
    }
    prefs->applyChanges(aHash());
    EXPECT_TRUE(client.calls.empty());
    // Even an empty set of changes writes the file once.
    EXPECT_EQ(writer->writes, 1);

    aHash changes;
    // The keys are set as z, x, y while the client registered for x, y, z; the calls must follow
    // the order of the changes.
    changes.set("z", qint32(3));
    changes.set("x", qint32(1));
    changes.set("y", qint32(2));
    prefs->applyChanges(changes);
    ASSERT_EQ(client.calls.size(), 3u);
    EXPECT_EQ(client.calls[0], (Call{"z", qint32(3), Variant()}));
    EXPECT_EQ(client.calls[2], (Call{"y", qint32(2), Variant()}));
    EXPECT_EQ(writer->writes, 2);

    changes.set("x", qint32(10));
    prefs->applyChangesNoCallback(changes);
    // The values are stored and written, but the count of calls stays at 3.
    EXPECT_EQ(client.calls.size(), 3u);
    EXPECT_EQ(writer->writes, 3);
    EXPECT_EQ(prefs->get("x"), Variant(qint32(10)));
}

TEST_F(PreferencesTest, ApplyChangeToKeyMovesTheValue) {
    RecordingPrefsClient oldKey;
    RecordingPrefsClient newKey;
    auto prefs = open();
    prefs->registerPrefClient(&oldKey, "Bob");
    prefs->registerPrefClient(&newKey, "Robert");
    // Bob has no value yet, so there is nothing to move and nothing is written.
    prefs->applyChangeToKey("Bob", "Robert");
    EXPECT_EQ(writer->writes, 0);

    prefs->set_("Bob", "notes");
    prefs->set_("Robert", "older");
    prefs->applyChangeToKey("Bob", "Robert");
    EXPECT_FALSE(prefs->defined("Bob"));
    EXPECT_TRUE(oldKey.calls.empty());
    ASSERT_EQ(newKey.calls.size(), 1u);
    // Only the receivers of the new key hear of the move, with the value it replaced as the old
    // one; those of Bob are not told that their key is gone.
    EXPECT_EQ(newKey.calls[0], (Call{"Robert", "notes", "older"}));
    EXPECT_EQ(writer->writes, 1);
}

TEST_F(PreferencesTest, AFailingReceiverIsReportedAndEndsThatWalk) {
    RecordingReportHost host;
    RecordingPrefsClient failing;
    RecordingPrefsClient later;
    failing.onChange = [](const QString&) { throw std::out_of_range("bad row"); };
    auto prefs = open();
    prefs->registerPrefClient(&failing, "k");
    prefs->registerPrefClient(&later, "k");
    prefs->set("k", true);
    // The exception stops the walk before the second receiver, yet set() returns normally and the
    // value stays stored.
    EXPECT_TRUE(later.calls.empty());
    EXPECT_EQ(prefs->get("k"), Variant(true));
    EXPECT_EQ(host.shownReports,
              QStringList{"OutOfBoundsException in preferences.notifyClients1:  bad row"});

    // A cancel is the exception to that: it passes through set() to the caller and adds no report,
    // so the count stays at 1.
    failing.onChange = [](const QString&) { throw userCancelException("cancelled"); };
    EXPECT_THROW(prefs->set("k", false), userCancelException);
    EXPECT_EQ(host.shownReports.size(), 1);
}

TEST_F(PreferencesTest, ReceiversChangingDuringAWalk) {
    RecordingPrefsClient joiner;
    RecordingPrefsClient leaver;
    RecordingPrefsClient last;
    auto prefs = open();
    joiner.onChange = [&](const QString&) {
        // Without this check each call would register joiner once more.
        if (joiner.calls.size() == 1) {
            prefs->registerPrefClient(&joiner, "k"); // waits for the next change
            prefs->unregisterPrefClientAll(&leaver);
        }
    };
    prefs->registerPrefClient(&joiner, "k");
    prefs->registerPrefClient(&leaver, "k");
    prefs->registerPrefClient(&last, "k");
    prefs->set("k", qint32(1));
    EXPECT_EQ(joiner.calls.size(), 1u);
    // The leaver was unregistered before the walk reached it, so the walk must skip it although it
    // was registered when the change began.
    EXPECT_TRUE(leaver.calls.empty());
    EXPECT_EQ(last.calls.size(), 1u);
    prefs->set("k", qint32(2));
    // One call from the first change and two from the second, as joiner is now registered twice: 1
    // + 2 = 3.
    EXPECT_EQ(joiner.calls.size(), 3u);
    EXPECT_EQ(last.calls.size(), 2u);
}

TEST_F(PreferencesTest, AValueSetDuringASaveIsToldAtOnceAndStoredAfterIt) {
    RecordingPrefsClient client;
    auto prefs = open();
    prefs->set_("k", qint32(1));
    prefs->registerPrefClient(&client, "k");
    // Runs in the middle of the save. The client hears of 2 at once, but the table still answers 1
    // until the save has finished, so that it does not change while being written.
    writer->duringWrite = [&](int) {
        prefs->set("k", qint32(2));
        EXPECT_EQ(prefs->get("k"), Variant(qint32(1)));
    };
    prefs->save();
    ASSERT_EQ(client.calls.size(), 1u);
    EXPECT_EQ(client.calls[0], (Call{"k", qint32(2), qint32(1)}));
    EXPECT_EQ(prefs->get("k"), Variant(qint32(2)));
}

TEST_F(PreferencesTest, NoFolderIsReported) {
    // Has to exist before the store, as the report comes from within its constructor.
    RecordingReportHost host;
    // An empty folder leads to a report and not to an exception, so the constructor still
    // completes.
    preferences prefs(QString(), nullptr, "preferences", "prefs", "Preferences");
    ASSERT_EQ(host.shownReports.size(), 1);
    EXPECT_TRUE(host.shownReports[0].startsWith("NilObjectException in preferences.initialize"));
}

} // namespace
} // namespace pax

/*
 * Tested here are fileHash, a table in memory that save writes to one text file, and
 * selfLoadFileHash, which fills itself from its file or from its defaults. Plain and enciphered
 * files are written by one store and read back by another. For the harder cases a
 * FaultInjectingFiles runs code in the middle of a write: changes made then must be queued and
 * replayed after it, also when the write fails or throws.
 */
#include "storage/fileHash.h"
#include "core/Exceptions.h"
#include "storage/selfLoadFileHash.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/RecordingFileTagger.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::fileBytes;
using testing::writeBytes;

class FileHashTest : public ::testing::Test {
protected:
    QString path(const QString& name = "settings") const {
        return QDir(folder.path()).filePath(name);
    }

    QTemporaryDir folder;
};

TEST_F(FileHashTest, SavesTheSettingsTextAsUtf8WithCrLfAndNoBom) {
    fileHash store(path(), "prefs");
    EXPECT_TRUE(store.save());
    EXPECT_EQ(fileBytes(path()), QByteArray());

    store.set("logLevel", qint32(4));
    EXPECT_TRUE(store.save());
    // Each pair takes two lines, the key and the typed value: 8 + 2 + 2 + 2 = 14 bytes with both
    // line ends.
    EXPECT_EQ(fileBytes(path()), QByteArray("logLevel\r\ni4\r\n"));
    EXPECT_EQ(fileBytes(path()).size(), 14);

    store.set(QString::fromUtf8("Grüße"), QString::fromUtf8("naïve"));
    store.save();
    // The literal is split before the e because a hex escape takes in every hex digit that follows
    // it, and e is one.
    EXPECT_EQ(fileBytes(path()), QByteArray("logLevel\r\ni4\r\nGr\xc3\xbc\xc3\x9f"
                                            "e\r\nsna\xc3\xafve\r\n"));
    EXPECT_EQ(testing::modeOf(path()), 0600u);
}

TEST_F(FileHashTest, LoadMergesAndReportsAMissingFile) {
    fileHash store(path());
    store.set("kept", true);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(store.len(), 1);

    // Loaded pairs overwrite or join those in the table. z is no known type and last has no value
    // line, so both are left out, while load still returns true.
    writeBytes(path(), "kept\r\nbf\r\nnew\r\ni7\r\nbad\r\nz1\r\nlast\r\n");
    EXPECT_TRUE(store.load());
    EXPECT_EQ(store.get("kept"), Variant(false));
    EXPECT_EQ(store.get("new"), Variant(qint32(7)));
    EXPECT_FALSE(store.defined("bad"));
    EXPECT_FALSE(store.defined("last"));

    // A CR alone does not end a line, so this text holds no pair; that is not a failure either.
    writeBytes(path(), "cr\ri1\r");
    fileHash crOnly(path());
    EXPECT_TRUE(crOnly.load());
    EXPECT_EQ(crOnly.len(), 0);
}

TEST_F(FileHashTest, AnUnreadableFileLoadsNothingAndStaysAsItWas) {
    writeBytes(path(), "kept\r\nbt\r\n");
    auto files = std::make_shared<FaultInjectingFiles>();
    files->unreadable.insert(path());
    fileHash store(path());
    store.setFiles(files);
    store.set("mine", true);
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(store.loadEncrypted());
    EXPECT_EQ(store.len(), 1);
    EXPECT_FALSE(store.defined("kept"));
    EXPECT_EQ(fileBytes(path()), QByteArray("kept\r\nbt\r\n"));
}

TEST_F(FileHashTest, AStoreWithoutAFileFailsToLoadOrSave) {
    struct Unbound : fileHash {
        Unbound() = default;
    } store;
    EXPECT_THROW(store.load(), NilObjectException);
    EXPECT_THROW(store.save(), NilObjectException);
    EXPECT_THROW(store.saveEncrypted(), NilObjectException);
    // A store left marked as saving would queue this change, and defined would not see it.
    store.set("still", true); // the flags were never raised
    EXPECT_TRUE(store.defined("still"));
}

TEST_F(FileHashTest, CloneIsNotTiedToTheFile) {
    fileHash store(path());
    store.set("a", qint32(1));
    const auto copy = store.clone();
    copy->set("b", qint32(2));
    store.save();
    EXPECT_EQ(fileBytes(path()), QByteArray("a\r\ni1\r\n"));
}

// Changes made while the store is writing its file, as another cooperative task would make them.
struct MidSaveCase {
    // Also becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    std::function<void(fileHash&)> change;
    QStringList keysAfter;
    Variant aAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const MidSaveCase& c, std::ostream* out) {
    *out << c.name;
}

class ChangesDuringASave : public FileHashTest,
                           public ::testing::WithParamInterface<MidSaveCase> {};

TEST_P(ChangesDuringASave, AreQueuedAndReplayedInOrder) {
    fileHash store(path());
    store.set("A", qint32(0));
    store.set("B", qint32(0));
    auto writer = std::make_shared<FaultInjectingFiles>();
    store.setFiles(writer);
    writer->duringWrite = [&](int write) {
        // The writer counts its writes from 1. The save further down is the second, and without
        // this condition it would queue the change again.
        if (write == 1) {
            GetParam().change(store);
            EXPECT_TRUE(store.isSaving());
            EXPECT_EQ(store.get("A"), Variant(qint32(0))); // reads see the table being written
        }
    };
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(fileBytes(path()), QByteArray("A\r\ni0\r\nB\r\ni0\r\n"));
    QStringList keys;
    store.keysAsStringList(keys);
    EXPECT_EQ(keys, GetParam().keysAfter);
    EXPECT_EQ(store.get("A"), GetParam().aAfter);

    store.save(); // the next save writes them
    fileHash reread(path());
    reread.load();
    EXPECT_EQ(reread.get("A"), GetParam().aAfter);
    EXPECT_EQ(reread.len(), GetParam().keysAfter.size());
}

// KeyWithComma checks that a queued key is taken whole: A,b,c becomes one key and A keeps its 0.
INSTANTIATE_TEST_SUITE_P(fileHash, ChangesDuringASave,
                         ::testing::Values(MidSaveCase{"SetDeleteSet",
                                                       [](fileHash& s) {
                                                           // The queue is replayed one change at a time: A is
                                                           // changed, removed and added again, so it ends
                                                           // behind B. Applying just the last value would leave
                                                           // the order A, B.
                                                           s.set("A", qint32(1));
                                                           s.deleteKey("A");
                                                           s.set("A", qint32(2));
                                                       },
                                                       {"B", "A"},
                                                       Variant(qint32(2))},
                                           MidSaveCase{"ClearThenSet",
                                                       [](fileHash& s) {
                                                           s.set("A", qint32(9));
                                                           // clear wipes the queued set of A as well as the old
                                                           // pairs, while the set of B that follows it stands.
                                                           s.clear();
                                                           s.set("B", qint32(5));
                                                       },
                                                       {"B"},
                                                       Variant()},
                                           MidSaveCase{"KeyWithComma",
                                                       [](fileHash& s) { s.set("A,b,c", true); },
                                                       {"A", "B", "A,b,c"},
                                                       Variant(qint32(0))},
                                           MidSaveCase{"LoadIsQueuedToo",
                                                       [](fileHash& s) {
                                                           // The file on disk still holds the table
                                                           // of before the save.
                                                           writeBytes(s.file(), "A\r\ni3\r\n");
                                                           // The file is read now and only the merge waits.
                                                           // Read at replay time, it would hold the A of 0 that
                                                           // the save has written, not 3.
                                                           s.load();
                                                       },
                                                       {"A", "B"},
                                                       Variant(qint32(3))}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileHashTest, ASaveAskedForDuringASaveWritesOnceMore) {
    fileHash store(path());
    store.set("A", qint32(1));
    auto writer = std::make_shared<FaultInjectingFiles>();
    store.setFiles(writer);
    writer->duringWrite = [&](int write) {
        // Without this condition each extra round would ask for another, and the save would not
        // end.
        if (write == 1) {
            store.set("B", qint32(2));
            EXPECT_TRUE(store.save());
            EXPECT_TRUE(store.save()); // folded into the same one extra round
        }
    };
    EXPECT_TRUE(store.save());
    // One write for the save itself and one for both requests made during it. B was replayed in
    // between, so the second write has it.
    EXPECT_EQ(writer->writes, 2);
    EXPECT_EQ(fileBytes(path()), QByteArray("A\r\ni1\r\nB\r\ni2\r\n"));
}

TEST_F(FileHashTest, AFailedWriteLeavesTheFileAndStillReplaysTheQueue) {
    fileHash store(path());
    store.set("A", qint32(1));
    store.save();
    auto writer = std::make_shared<FaultInjectingFiles>();
    store.setFiles(writer);
    // The count is that of this writer, which has written nothing yet; the first save went through
    // the ordinary files.
    writer->failingWrite = 1;
    writer->duringWrite = [&](int) { store.set("B", qint32(2)); };
    store.set("A", qint32(5));
    EXPECT_FALSE(store.save());
    EXPECT_EQ(fileBytes(path()), QByteArray("A\r\ni1\r\n"));
    EXPECT_EQ(store.get("B"), Variant(qint32(2)));
    EXPECT_FALSE(store.isSaving());
}

TEST_F(FileHashTest, AFailureWhileSavingEndsTheSaveAndReachesTheCaller) {
    fileHash store(path());
    auto writer = std::make_shared<FaultInjectingFiles>();
    store.setFiles(writer);
    writer->duringWrite = [&](int write) {
        if (write == 1) {
            store.set("queued", true);
            store.save();
            // The throw leaves save in the middle of its work: the saving state has to be cleared,
            // the queued set replayed and the request for one more round dropped.
            throw std::runtime_error("disk gone");
        }
    };
    EXPECT_THROW(store.save(), std::runtime_error);
    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(writer->writes, 1); // the save asked for meanwhile ended with it
    EXPECT_TRUE(store.defined("queued"));

    store.deleteKey("queued"); // applies at once again, and the next save runs
    EXPECT_FALSE(store.defined("queued"));
    EXPECT_TRUE(store.save());
    EXPECT_EQ(fileBytes(path()), QByteArray());
}

TEST_F(FileHashTest, EncipheredRoundTripAndAWrongPassword) {
    fileHash store(path(), "prefs");
    store.set("name", QString::fromUtf8("Zoë"));
    store.set("passTime", qint32(0));
    EXPECT_TRUE(store.saveEncrypted());
    const QByteArray sealed = fileBytes(path());
    EXPECT_FALSE(sealed.contains("name"));

    fileHash same(path());
    EXPECT_TRUE(same.loadEncrypted());
    EXPECT_EQ(same.get("name"), Variant(QString::fromUtf8("Zoë")));
    EXPECT_EQ(same.get("passTime"), Variant(qint32(0)));

    fileHash other(path());
    other.setCipherPassword("another");
    // A wrong password is reported as false, with nothing added to the table and the file left as
    // it was.
    EXPECT_FALSE(other.loadEncrypted());
    EXPECT_EQ(other.len(), 0);
    EXPECT_EQ(fileBytes(path()), sealed);

    fileHash plain(path());
    EXPECT_TRUE(plain.load()); // the sealed bytes read as no pairs
    EXPECT_EQ(plain.len(), 0);
    EXPECT_FALSE(fileHash(path("missing")).loadEncrypted());
}

TEST_F(FileHashTest, ANewFileIsTaggedWithItsTypeOnce) {
    RecordingFileTagger::Installed installed;
    fileHash prefs(path(), "prefs");
    prefs.save();
    prefs.save();
    fileHash other(path("other"));
    other.save();
    ASSERT_EQ(installed.tagger->paths, QStringList({path(), path("other")}));
    // The word prefs picks this type; a store made without such a word gets question marks.
    EXPECT_EQ(installed.tagger->types[0], (FileType{"TEXT", "R*ch"}));
    EXPECT_EQ(installed.tagger->types[1], (FileType{"????", "????"}));
}

// A store with defaults that counts its calls; it opens after its own constructor has run.
class DefaultedStore : public selfLoadFileHash {
public:
    // A virtual call from the base constructor would not reach the override below. Deferred keeps
    // the base from opening the file, and this body opens it when the object is ready for
    // setDefault.
    DefaultedStore(const QString& file, std::shared_ptr<Files> writer)
        : selfLoadFileHash(file, "destlist", Deferred{}) {
        setFiles(std::move(writer));
        loadOrWriteDefaults();
    }
    void setDefault() override {
        ++defaultsAsked;
        set("alice", qint32(1));
    }
    int defaultsAsked = 0;
};

TEST_F(FileHashTest, SelfLoadingStoreWritesItsDefaultsOrLoads) {
    auto writer = std::make_shared<FaultInjectingFiles>();
    DefaultedStore fresh(path(), writer);
    EXPECT_EQ(fresh.defaultsAsked, 1);
    EXPECT_EQ(writer->writes, 1);
    EXPECT_EQ(fileBytes(path()), QByteArray("alice\r\ni1\r\n"));

    writeBytes(path(), "bob\r\ni2\r\n");
    // With a file in place the defaults are not asked for and nothing is written: the count stays
    // at 1 from the store before.
    DefaultedStore existing(path(), writer);
    EXPECT_EQ(existing.defaultsAsked, 0);
    EXPECT_EQ(writer->writes, 1);
    EXPECT_FALSE(existing.defined("alice"));
    EXPECT_EQ(existing.get("bob"), Variant(qint32(2)));

    RecordingFileTagger::Installed installed;
    selfLoadFileHash plain(path("plain"));
    EXPECT_EQ(fileBytes(path("plain")), QByteArray());
    EXPECT_EQ(installed.tagger->types.at(0), (FileType{"????", "????"}));
}

} // namespace
} // namespace pax

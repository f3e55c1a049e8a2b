/*
 * Checks that a journalled fileHash saves by appending the pairs that changed, and that the grown
 * file loads as the same table. It also covers the cases that need a whole write: a new file,
 * appends that outgrow the table, a cut-off end, a failed append, a missing file and a clear. On
 * disk a pair is a key line and a typed value line, and an empty value line removes the key. The
 * tests compare file bytes, the counters of FaultInjectingFiles, and listing() of a store against
 * that of a freshly opened one.
 */
#include "core/hashStuff.h"
#include "storage/fileHash.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/fileBytes.h"
#include "tests/support/typedLineRecord.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pax {
namespace {

using testing::fileBytes;
using testing::typedLineRecord;
using testing::writeBytes;

// A journalled store whose table the test reads without handing anything out.
class journalledStore : public fileHash {
public:
    using fileHash::fileHash;
    const Dictionary& table() const { return theHash(); }
};

class JournalledFileHashTest : public ::testing::Test {
protected:
    // Has to run before a store loads an object line such as orec.i1, which is read back as a
    // record of type "rec".
    void SetUp() override { testing::registerTypedLineRecords({"rec"}); }

    QString path() const { return QDir(folder.path()).filePath("users"); }

    // A journalled store on the fixture's file, loaded when the file exists, writing through
    // the counting files.
    std::unique_ptr<journalledStore> open() {
        auto store = std::make_unique<journalledStore>(path(), "destlist");
        store->setJournalled(true);
        store->load();
        // Stores from open() share these counters. The ones opened just to compare listings never
        // save, so the counts stay those of the store under test.
        store->setFiles(files);
        return store;
    }

    // The table as its settings text: every pair in order, with its key's spelling.
    static QString listing(const journalledStore& store) {
        QString text;
        for (qsizetype i = 0; i < store.len(); ++i) {
            hashStuff::serializePair(text, store.table().keyAt(i), store.table().valueAt(i));
        }
        return text;
    }

    static std::shared_ptr<typedLineRecord> record(qint32 field) {
        auto made = std::make_shared<typedLineRecord>();
        made->fields = {Variant(field)};
        return made;
    }

    QTemporaryDir folder;
    std::shared_ptr<FaultInjectingFiles> files = std::make_shared<FaultInjectingFiles>();
};

TEST_F(JournalledFileHashTest, ASaveAppendsWhatChangedAndTheFileReadsBackAsTheTable) {
    auto store = open();
    ASSERT_TRUE(store->save());
    ASSERT_EQ(fileBytes(path()), "") << "a new file is written whole at once";
    // The steps run in order on one store, so each starts from the table the earlier ones left.
    // The field appended holds the exact bytes the file must grow by, and an empty one means the
    // save adds nothing.
    struct Step {
        const char* what;
        std::function<void(journalledStore&)> change;
        QByteArray appended;
    };
    const Step steps[] = {
        {"a new key", [](journalledStore& s) { s.set("a", qint32(1)); }, "a\r\ni1\r\n"},
        {"a changed and a new key, in the order of change",
         [](journalledStore& s) {
             s.set("b", "x");
             s.set("a", qint32(2));
         },
         "b\r\nsx\r\na\r\ni2\r\n"},
        {"a removed key, as its empty line", [](journalledStore& s) { s.deleteKey("A"); },
         "A\r\n\r\n"},
        {"removed and set again: last, in its new spelling",
         [](journalledStore& s) {
             // The table goes from b, c to c, B, because the removal gives up b's place. The
             // removal line has to come before the new pair for a reload to arrive at the same
             // order. Both lines carry the later spelling B, although deleteKey() was given b.
             s.set("c", qint32(3));
             s.deleteKey("b");
             s.set("B", "y");
         },
         "c\r\ni3\r\nB\r\n\r\nB\r\nsy\r\n"},
        {"an object", [](journalledStore& s) { s.set("r", record(1)); }, "r\r\norec.i1\\n\r\n"},
        {"the object changed where it is held",
         [](journalledStore& s) { s.get("r").objectAs<typedLineRecord>()->fields = {Variant(2)}; },
         "r\r\norec.i2\\n\r\n"},
        {"the object read and left as it was",
         [](journalledStore& s) {
             // At this point the table is c, B, r, so index 2 is the object. Handing it out
             // unchanged must not cost an append.
             s.nthValue(2);
             s.get("R");
         },
         ""},
        {"the object changed in place, told",
         [](journalledStore& s) {
             // The object is reached through table() and not through get(), so noteChanged() has
             // to tell the store about the edit.
             auto held = s.table().value("r").objectAs<typedLineRecord>();
             held->fields = {Variant(3)};
             s.noteChanged("R");
         },
         "R\r\norec.i3\\n\r\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QByteArray before = fileBytes(path());
        // The count of writes includes appends, so the difference is the number of whole writes;
        // it must stay the same through each step.
        const int replaces = files->writes - files->appends;
        step.change(*store);
        ASSERT_TRUE(store->save());
        EXPECT_EQ(fileBytes(path()), before + step.appended);
        EXPECT_EQ(files->writes - files->appends, replaces) << "never rewritten whole";
        EXPECT_EQ(listing(*open()), listing(*store));
    }
    EXPECT_EQ(listing(*store), "c\r\ni3\r\nB\r\nsy\r\nr\r\norec.i3\\n\r\n");
    EXPECT_EQ(files->syncs, files->writes) << "each save waits for the disk once";
}

TEST_F(JournalledFileHashTest, TheFileIsWrittenWholeOnceTheAppendsOutgrowIt) {
    auto store = open();
    for (int i = 0; i < 20; ++i) {
        store->set(QStringLiteral("user %1").arg(i), record(i));
    }
    store->save();
    qint64 largest = 0;
    // Each round's pair takes 19 to 22 bytes, for example 22 for round 4999, so appending alone
    // would add about 109 KB for a single key.
    for (int round = 0; round < 5000; ++round) {
        store->get("user 7").objectAs<typedLineRecord>()->fields = {Variant(round)};
        ASSERT_TRUE(store->save());
        largest = std::max(largest, fileBytes(path()).size());
    }
    const qint64 whole = hashStuff::serializeHash(*store).toUtf8().size();
    // The bound is held against the largest size seen after any round, so a whole write that came
    // too late would show even if the final file were small.
    EXPECT_LE(largest, whole + fileJournal::kMinimumAppended + 64);
    // The first save of the new file is one whole write, so a count of two means that at least one
    // more came during the rounds.
    EXPECT_GE(files->writes - files->appends, 2) << "written whole now and then";
    EXPECT_EQ(listing(*open()), listing(*store));
}

TEST_F(JournalledFileHashTest, ACutOffEndLoadsEveryWholePairAndIsWrittenOverWhole) {
    const QByteArray whole = "a\r\ni1\r\nb\r\ni2\r\n";
    // The cuts fall within the key, before the value, before the line end, inside the line end and
    // inside a two-byte UTF-8 character. Even a readable i3 is dropped, since without its line end
    // it could be the start of i35.
    for (const QByteArray& cut : {QByteArray("c"), QByteArray("c\r\n"), QByteArray("c\r\ni3"),
                                  QByteArray("c\r\ni3\r"), QByteArray("c\r\n\xc3")}) {
        SCOPED_TRACE(cut.toStdString());
        writeBytes(path(), whole + cut);
        auto store = open();
        EXPECT_EQ(listing(*store), QString::fromUtf8(whole));
        store->set("d", qint32(4));
        // Appending after a cut would join the new pair to the broken one: after the cut "c" the
        // file would read "cd" as a key. The first save therefore replaces the file.
        const int appends = files->appends;
        ASSERT_TRUE(store->save());
        EXPECT_EQ(files->appends, appends);
        EXPECT_EQ(fileBytes(path()), whole + "d\r\ni4\r\n");
        store->set("e", qint32(5));
        store->save();
        EXPECT_EQ(files->appends, appends + 1) << "then appends again";
    }
}

TEST_F(JournalledFileHashTest, AFailedAppendKeepsTheChangesForAWholeWrite) {
    auto store = open();
    store->set("a", qint32(1));
    store->save();
    store->set("b", qint32(2));
    // Only the next write, picked by its number, fails, so the save after it succeeds without the
    // fault being cleared.
    files->failingWrite = files->writes + 1;
    EXPECT_FALSE(store->save());
    EXPECT_EQ(fileBytes(path()), "a\r\ni1\r\n");
    EXPECT_TRUE(store->save());
    EXPECT_EQ(fileBytes(path()), "a\r\ni1\r\nb\r\ni2\r\n");
    EXPECT_EQ(files->handed.last(), "a\r\ni1\r\nb\r\ni2\r\n") << "written whole";

    // Appending to the missing file would leave c alone in it; a and b come back only if the table
    // is written whole.
    QFile::remove(path());
    store->set("c", qint32(3));
    EXPECT_TRUE(store->save());
    EXPECT_EQ(fileBytes(path()), "a\r\ni1\r\nb\r\ni2\r\nc\r\ni3\r\n")
        << "a file gone comes back whole";
}

TEST_F(JournalledFileHashTest, ClearingWritesTheWholeTable) {
    auto store = open();
    store->set("a", qint32(1));
    store->save();
    store->clear();
    // An append of b alone would leave a in the file, so the clear has to lead to a whole write.
    store->set("b", qint32(2));
    store->save();
    EXPECT_EQ(fileBytes(path()), "b\r\ni2\r\n");
}

} // namespace
} // namespace pax

/*
 * Checks two stores that keep a value per name in a text file: deletion times and private notes.
 * Each test opens a store with a counting file writer, changes it, and compares the number of
 * writes and the exact bytes on disk. A second store opened on the same path then shows what
 * survives a restart. Deletion times are written only when they change, notes on each call.
 */
#include "node/CoreDeletedNames.h"
#include "node/corePrivateNotes.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::fileBytes;

class DeletedNamesAndNotes : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    template <class Store>
    std::unique_ptr<Store> open(const QString& name) {
        auto store = std::make_unique<Store>(path(name));
        // Each open starts a new count, so after two opens writer->writes covers only the store
        // opened last.
        writer = std::make_shared<FaultInjectingFiles>();
        store->setFiles(writer);
        return store;
    }

    QTemporaryDir folder;
    std::shared_ptr<FaultInjectingFiles> writer;
};

TEST_F(DeletedNamesAndNotes, ADeletionKeepsItsLatestTimeAndWritesOnlyChanges) {
    auto deleted = open<CoreDeletedNames>("deleted names");
    struct Step {
        double time;
        int writesAfter;
        double kept;
    };
    // Only a later time is kept and written. The repeated 1700000000 adds no write, and the older
    // 1600000000 leaves 1700000500 in place.
    const Step steps[] = {{1700000000, 1, 1700000000},
                          {1700000000, 1, 1700000000},
                          {1700000500, 2, 1700000500},
                          {1600000000, 2, 1700000500}};
    for (const Step& step : steps) {
        deleted->addName(QStringLiteral("Ann"), step.time);
        EXPECT_EQ(writer->writes, step.writesAfter) << step.time;
        EXPECT_EQ(deleted->deletionTime(QStringLiteral("ann")), step.kept);
    }
    // The first write is whole, each change after it appended.
    EXPECT_EQ(fileBytes(path("deleted names")), "Ann\r\nf1700000000\r\nAnn\r\nf1700000500\r\n");
    // The file now holds Ann twice, and on reading the later record wins.
    EXPECT_EQ(CoreDeletedNames(path("deleted names")).deletionTime("Ann"), 1700000500);

    // Removing a name that is not there writes nothing.
    deleted->removeName(QStringLiteral("Ben"));
    EXPECT_EQ(writer->writes, 2);
    deleted->removeName(QStringLiteral("ANN"));
    EXPECT_EQ(writer->writes, 3);
    // A removal is appended as the name with an empty value line. It cancels both Ann records on
    // reading although it is spelled ANN, because names are matched without regard to case.
    EXPECT_TRUE(fileBytes(path("deleted names")).endsWith("f1700000500\r\nANN\r\n\r\n"));
    EXPECT_EQ(CoreDeletedNames(path("deleted names")).len(), 0);
}

TEST_F(DeletedNamesAndNotes, StoresWithoutAFileStayWithoutOneUntilTheirFirstChange) {
    {
        auto deleted = open<CoreDeletedNames>("deleted names");
        auto notes = open<corePrivateNotes>("notes");
        notes->deleteName(QStringLiteral("Ann"));
        EXPECT_EQ(writer->writes, 0);
    }
    // Checked after the block, so the destructors must not create the files either.
    EXPECT_FALSE(QFileInfo::exists(path("deleted names")));
    EXPECT_FALSE(QFileInfo::exists(path("notes")));

    // A time that is no number reads as 0, but the name itself stays defined.
    testing::writeBytes(path("deleted names"), "Ann\r\nfsoon\r\n");
    CoreDeletedNames reread(path("deleted names"));
    EXPECT_TRUE(reread.defined(QStringLiteral("Ann")));
    EXPECT_EQ(reread.deletionTime(QStringLiteral("Ann")), 0); // refuses no news of Ann
}

TEST_F(DeletedNamesAndNotes, NotesAreWrittenEveryTimeAndReadBackUnchanged) {
    const QString note = QStringLiteral("call back\r\nat 3 \\ ask for C:\\temp");
    {
        auto notes = open<corePrivateNotes>("notes");
        notes->writeNote(QStringLiteral("Ann"), note);
        // The same note again still counts as a write, unlike a repeated deletion time.
        notes->writeNote(QStringLiteral("Ann"), note);
        notes->writeNote(QStringLiteral("Ben"), QString());
        EXPECT_EQ(writer->writes, 3);
        notes->deleteName(QStringLiteral("Cal"));
        EXPECT_EQ(writer->writes, 3);
    }
    // The line break inside the note is stored as a backslash and n, so the value stays on one
    // line. Backslashes are doubled, which keeps C:\temp from being read back as an escape.
    EXPECT_TRUE(fileBytes(path("notes"))
                    .startsWith("Ann\r\nscall back\\nat 3 \\\\ ask for C:\\\\temp\r\n"));
    corePrivateNotes reread(path("notes"));
    EXPECT_EQ(reread.get(QStringLiteral("Ann")).toText(), note);
    // An empty note still defines its name, whereas Cal, who never had one, gives nil.
    EXPECT_TRUE(reread.defined(QStringLiteral("Ben")));
    EXPECT_TRUE(reread.get(QStringLiteral("Cal")).isNil());
}

} // namespace
} // namespace pax

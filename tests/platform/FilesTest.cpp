/*
 * Runs one set of tests against both the real and the in-memory file system, through the shared
 * Files interface, then tests what concerns one class alone. The fault-injecting wrapper is
 * checked on top of the memory files, with limits on space and reading. The tests of the real
 * files look at the disk directly for modes, temporary files and links, and cap the file size to
 * make writes fail half-way.
 */
#include "platform/RealFiles.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/FileSizeCap.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/RecordingFileTagger.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace pax {
namespace {

using testing::fileBytes;
using testing::modeOf;
using testing::writeBytes;

// The contract every file system keeps, so tests on the in-memory one say what the real one does.
class FilesContract : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the implementation: true for memory, false for the disk. The real root
    // is a subfolder that does not exist yet, so makeFolder has to create it.
    void SetUp() override {
        if (GetParam()) {
            files = std::make_shared<MemoryFiles>();
            root = QStringLiteral("/memory");
        } else {
            files = std::make_shared<RealFiles>();
            root = QDir(scratch.path()).filePath("root");
        }
        ASSERT_TRUE(files->makeFolder(root));
    }
    QString at(const QString& name) const { return root + u'/' + name; }

    QTemporaryDir scratch;
    std::shared_ptr<Files> files;
    QString root;
};

INSTANTIATE_TEST_SUITE_P(RealAndInMemory, FilesContract, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InMemory" : "Real"; });

TEST_P(FilesContract, WholeFilesAreReplacedAndReadBack) {
    EXPECT_EQ(files->readFile(at("a")), std::nullopt);
    ASSERT_TRUE(files->replaceFile(at("a"), "one", FileType::any()));
    ASSERT_TRUE(files->replaceFile(at("a"), "two", FileType::any()));
    EXPECT_EQ(files->readFile(at("a")), QByteArray("two"));
    // Parent folders are not created on the way: the replace fails and leaves no folder behind.
    EXPECT_FALSE(files->replaceFile(at("missing/a"), "x", FileType::any()));
    EXPECT_FALSE(files->exists(at("missing")));
}

TEST_P(FilesContract, AppendsGoToTheEndOfAnExistingFileOnly) {
    EXPECT_EQ(files->appendToFile(at("a"), "x", true), std::nullopt);
    EXPECT_FALSE(files->exists(at("a"))) << "an append never makes a file";
    EXPECT_FALSE(files->sync(at("a"))) << "nor does a sync";
    ASSERT_TRUE(files->replaceFileUnsynced(at("a"), "one", FileType::any()));
    // The result is the size before the append: 3 for "one", then 7 for "one two".
    EXPECT_EQ(files->appendToFile(at("a"), " two", true), 3);
    EXPECT_EQ(files->appendToFile(at("a"), " three", false), 7);
    EXPECT_TRUE(files->sync(at("a")));
    EXPECT_EQ(files->readFile(at("a")), QByteArray("one two three"));
    ASSERT_TRUE(files->replaceFileUnsynced(at("a"), "four", FileType::any()));
    EXPECT_EQ(files->readFile(at("a")), QByteArray("four"));
}

TEST_P(FilesContract, AStreamedFileIsKeptOnlyWhenFinished) {
    auto file = files->createFile(at("bundle"));
    ASSERT_TRUE(file);
    // The file is there under its own name from the start, not only after finish.
    EXPECT_TRUE(files->exists(at("bundle")));
    EXPECT_TRUE(file->append("first ") && file->append("") && file->append("second"));
    EXPECT_TRUE(file->finish());
    file.reset();
    EXPECT_EQ(files->readFile(at("bundle")), QByteArray("first second"));
    EXPECT_FALSE(files->createFile(at("bundle"))); // never over an existing file
    EXPECT_EQ(files->readFile(at("bundle")), QByteArray("first second"));

    auto dropped = files->createFile(at("dropped"));
    ASSERT_TRUE(dropped);
    dropped->append("half");
    // No finish was called, so destroying the stream deletes the file.
    dropped.reset();
    EXPECT_FALSE(files->exists(at("dropped")));
    EXPECT_FALSE(files->createFile(at("missing/x")));
}

TEST_P(FilesContract, AFileIsReadInBlocks) {
    const QByteArray bytes(300000, 'b');
    ASSERT_TRUE(files->replaceFile(at("big"), bytes, FileType::any()));
    auto file = files->openFile(at("big"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), bytes.size());
    QList<qsizetype> blocks;
    QByteArray read;
    // An empty block marks the end of the file and a missing one a failed read; the loop stops at
    // either.
    for (std::optional<QByteArray> block; (block = file->read(128000)) && !block->isEmpty();) {
        blocks.append(block->size());
        read += *block;
    }
    // The 300000 bytes make two full blocks of 128000 and a rest of 44000.
    EXPECT_EQ(blocks, (QList<qsizetype>{128000, 128000, 44000}));
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(files->openFile(at("missing")));
}

TEST_P(FilesContract, FoldersAreListedRemovedAndFilesRenamed) {
    ASSERT_TRUE(files->makeFolder(at("sub/deeper")));
    files->replaceFile(at("sub/deeper/x"), "x", FileType::any());
    files->replaceFile(at("b"), "b", FileType::any());
    files->replaceFile(at(".hidden"), "h", FileType::any());
    // Names come sorted, hidden ones included, and what lies inside sub is not listed.
    EXPECT_EQ(files->list(root), (QStringList{".hidden", "b", "sub"}));
    EXPECT_EQ(files->list(at("missing")), QStringList());
    EXPECT_TRUE(files->isFolder(at("sub")));
    EXPECT_FALSE(files->isFolder(at("b")));

    EXPECT_FALSE(files->rename(at("b"), at(".hidden")));
    EXPECT_TRUE(files->rename(at("b"), at("c")));
    EXPECT_EQ(files->readFile(at("c")), QByteArray("b"));

    // A folder goes together with its contents, here sub/deeper/x. Removing a name that is already
    // gone gives false, as the second try at c shows.
    EXPECT_TRUE(files->remove(at("sub")));
    EXPECT_TRUE(files->remove(at("c")));
    EXPECT_FALSE(files->remove(at("c")));
    EXPECT_EQ(files->list(root), QStringList{".hidden"});
}

TEST(FaultInjectingFilesTest, AFullDiskCutsAStreamAndABrokenOneAStreamedRead) {
    auto memory = std::make_shared<MemoryFiles>();
    memory->makeFolder("/f");
    FaultInjectingFiles files(memory);
    // Of the 5 bytes, "abc" takes 3; of "defg" only "de" fits and the append fails, which leaves
    // no room for the replaceFile below.
    files.spaceLeft = 5;
    auto file = files.createFile("/f/bundle");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->append("abc"));
    EXPECT_FALSE(file->append("defg"));
    EXPECT_EQ(memory->contents.value("/f/bundle"), QByteArray("abcde")); // what fitted
    EXPECT_FALSE(files.replaceFile("/f/whole", "too long", FileType::any()));
    file.reset();
    EXPECT_FALSE(files.exists("/f/bundle"));

    // The first 4 of the 10 bytes can be read; the next read gives nullopt, which differs from the
    // empty block at a file's end.
    files.readFailsAfter = 4;
    memory->contents.insert("/f/big", QByteArray(10, 'x'));
    auto reading = files.openFile("/f/big");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->read(4), QByteArray(4, 'x'));
    EXPECT_EQ(reading->read(4), std::nullopt);
}

class RealFilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QTemporaryDir folder;
    RealFiles files;
};

TEST_F(RealFilesTest, FilesAreOwnerOnlyAndOnlyNewOnesAreTagged) {
    // Collects the paths handed to the tagger, which the last check reads.
    RecordingFileTagger::Installed installed;
    const FileType prefs{"TEXT", "R*ch"};
    ASSERT_TRUE(files.replaceFile(path("new"), "one", prefs));
    EXPECT_EQ(modeOf(path("new")), 0600u);

    writeBytes(path("old"), "shared");
    // The old file is open to others; replacing it must end at 0600 and not carry the old mode
    // over.
    QFile::setPermissions(path("old"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther);
    ASSERT_TRUE(files.replaceFile(path("old"), "mine", prefs));
    EXPECT_EQ(modeOf(path("old")), 0600u);
    EXPECT_EQ(fileBytes(path("old")), QByteArray("mine"));

    auto streamed = files.createFile(path("streamed"));
    ASSERT_TRUE(streamed && streamed->finish());
    EXPECT_EQ(modeOf(path("streamed")), 0600u);
    // Of the three files only the one that replaceFile made new is tagged: not the replaced one,
    // nor the streamed one, for which no file type was given.
    EXPECT_EQ(installed.tagger->paths, QStringList{path("new")});
}

TEST_F(RealFilesTest, ADiskFullHalfWayFailsTheStreamAndLeavesNothing) {
    auto file = files.createFile(path("bundle"));
    ASSERT_TRUE(file);
    bool appended = true;
    {
        // Four pieces of 1000 bytes fit under 4096 and a fifth does not; ten tries leave room for
        // a writer that notices later. The cap ends at the brace, so finish has to fail on account
        // of the earlier error.
        testing::FileSizeCap cap(4096);
        for (int i = 0; i < 10 && appended; ++i) {
            appended = file->append(QByteArray(1000, 'x'));
        }
    }
    EXPECT_FALSE(appended);
    EXPECT_FALSE(file->finish()); // the failed piece is not forgotten at the close
    file.reset();
    EXPECT_FALSE(QFile::exists(path("bundle")));
}

TEST_F(RealFilesTest, AnAppendCutShortLeavesTheFileAsItWas) {
    writeBytes(path("log"), QByteArray(3000, 'x'));
    {
        // Together 3000 + 2000 bytes pass the cap of 4096, so part of the append can reach the
        // disk and has to be taken off again.
        testing::FileSizeCap cap(4096);
        EXPECT_EQ(files.appendToFile(path("log"), QByteArray(2000, 'y'), true), std::nullopt);
    }
    EXPECT_EQ(fileBytes(path("log")), QByteArray(3000, 'x'));
    EXPECT_EQ(files.appendToFile(path(""), "x", false), std::nullopt) << "no folder is appended to";
}

TEST_F(RealFilesTest, AnUnsyncedReplaceKeepsTheModeRulesAndLeavesNoTemporaryFile) {
    writeBytes(path("log"), "old");
    QFile::setPermissions(path("log"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadOther);
    ASSERT_TRUE(files.replaceFileUnsynced(path("log"), "new", FileType::any()));
    EXPECT_EQ(fileBytes(path("log")), QByteArray("new"));
    EXPECT_EQ(modeOf(path("log")), 0600u);
    EXPECT_EQ(testing::folderItems(folder.path()), QStringList{"log"});
}

TEST_F(RealFilesTest, AFolderInPlaceOfAFileCannotBeRead) {
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    // On POSIX systems a folder can be opened for reading and only the read fails; the result must
    // be nullopt, not an empty array.
    EXPECT_EQ(files.readFile(path("folder")), std::nullopt);
}

TEST_F(RealFilesTest, LinksAreNeverFollowed) {
    ASSERT_TRUE(files.makeFolder(path("kept")));
    writeBytes(path("kept/precious"), "keep");
    ASSERT_TRUE(files.makeFolder(path("store")));
    ASSERT_TRUE(QFile::link(path("kept"), path("store/link")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("store/dangling")));
    // The link points at a real folder, yet does not count as one; following it would lead remove
    // into kept.
    EXPECT_FALSE(files.isFolder(path("store/link")));
    // QFile::exists would follow the link and say false here, as its target is missing.
    EXPECT_TRUE(files.exists(path("store/dangling")));

    EXPECT_TRUE(files.remove(path("store")));
    EXPECT_FALSE(QFile::exists(path("store")));
    EXPECT_EQ(fileBytes(path("kept/precious")), QByteArray("keep"));
}

} // namespace
} // namespace pax

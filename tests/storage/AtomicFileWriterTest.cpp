/*
 * Replacing a file through AtomicFileWriter has to be all or nothing, and these tests check that
 * both directly and through the fileHash and fHash stores. A save is cut short either by a cap on
 * file size inside the running process or by a forked child that exits at a chosen step. New
 * stores on the same paths then show what is left on disk. Later tests cover the sweep of leftover
 * temporaries and the mode and tag of written files.
 */
#include "platform/AtomicFileWriter.h"
#include "storage/fHash.h"
#include "storage/fileHash.h"
#include "tests/support/FileSizeCap.h"
#include "tests/support/RecordingFileTagger.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace pax {
namespace {

using testing::fileBytes;
using testing::FileSizeCap;
using testing::folderItems;

using Step = AtomicFileWriter::Step;

// A writer whose process dies, as in a power cut, when its save reaches a step.
class DyingWriter : public AtomicFileWriter {
public:
    explicit DyingWriter(Step dieAt) : m_dieAt(dieAt) {}

protected:
    // _exit runs no destructors or exit handlers, so nothing in the dying process can finish the
    // write or remove its temporary file.
    void reached(Step step) override {
        if (step == m_dieAt) {
            ::_exit(0);
        }
    }

private:
    Step m_dieAt;
};

// Runs save in a child process that dies at the step; false when it did not die there.
bool dieWhileSaving(Step step, const std::function<void(std::shared_ptr<FileWriter>)>& save) {
    // The child works on a copy of this process's memory, so only what it does on disk is seen by
    // the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        save(std::make_shared<DyingWriter>(step));
        ::_exit(1); // the step was never reached
    }
    int status = 0;
    // A failed fork gives -1 and must not reach waitpid, which would take it as any child.
    // WIFEXITED keeps a child ended by a signal from counting as the staged death.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

class AtomicFileWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QTemporaryDir folder;
};

TEST_F(AtomicFileWriterTest, ASaveCutShortLeavesTheOldFileWhole) {
    fileHash store(path("settings"));
    store.set("logLevel", qint32(4));
    ASSERT_TRUE(store.save());
    const QByteArray before = fileBytes(path("settings"));
    // 2000 values of 24 characters make 48000 bytes before the keys are counted, far over the cap
    // of 4096.
    for (int i = 0; i < 2000; ++i) {
        store.set(QStringLiteral("key%1").arg(i), QStringLiteral("a value to fill the disk"));
    }
    bool saved = true;
    {
        FileSizeCap cap(4096);
        saved = store.save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileBytes(path("settings")), before);
    EXPECT_EQ(folderItems(folder.path()), QStringList{"settings"}); // no temporary file left
    EXPECT_TRUE(store.save());
    EXPECT_GT(fileBytes(path("settings")).size(), 4096);
}

TEST_F(AtomicFileWriterTest, AKeyFileCutShortKeepsItsOldValue) {
    fHash store(path("messages"), "ttxt", "TEXT");
    store.set("m1", "short");
    {
        FileSizeCap cap(64);
        store.set("m1", QString(1000, u'x'));
    }
    EXPECT_EQ(store.get("m1"), Variant("short"));
    EXPECT_EQ(folderItems(path("messages")), QStringList{"m1"});
}

TEST_F(AtomicFileWriterTest, AWriterKilledAtAnyStepLeavesOldOrNewContentAndNoExtraKey) {
    struct Case {
        Step step;
        bool newContent;
    };
    // The rename is the turning point: until then the old file still stands under its name,
    // afterwards the new one does.
    for (const Case c : {Case{Step::Created, false}, Case{Step::Written, false},
                         Case{Step::Synced, false}, Case{Step::Renamed, true}}) {
        SCOPED_TRACE(int(c.step));
        QTemporaryDir dir;
        const QString settings = QDir(dir.path()).filePath("settings");
        fileHash before(settings);
        before.set("logLevel", qint32(4));
        ASSERT_TRUE(before.save());
        ASSERT_TRUE(dieWhileSaving(c.step, [&](std::shared_ptr<FileWriter> writer) {
            // This store is not loaded first, so its table and the file it writes hold logLevel
            // alone; len is 1 with either content.
            fileHash changing(settings);
            changing.setFileWriter(std::move(writer));
            changing.set("logLevel", qint32(6));
            changing.save();
        }));
        fileHash after(settings);
        EXPECT_TRUE(after.load());
        EXPECT_EQ(after.get("logLevel"), Variant(qint32(c.newContent ? 6 : 4)));
        EXPECT_EQ(after.len(), 1);
        EXPECT_EQ(folderItems(dir.path()), QStringList{"settings"}) << "the leftover is swept";

        const QString messages = QDir(dir.path()).filePath("messages");
        fHash(messages, "ttxt", "TEXT").set("m1", "old");
        ASSERT_TRUE(dieWhileSaving(c.step, [&](std::shared_ptr<FileWriter> writer) {
            fHash store(messages, "ttxt", "TEXT");
            store.setFileWriter(std::move(writer));
            // set writes the key's file itself, so the child dies inside this call and no save is
            // needed.
            store.set("m2", "new");
        }));
        const QStringList keys = c.newContent ? QStringList{"m1", "m2"} : QStringList{"m1"};
        fHash listing(messages, "ttxt", "TEXT");
        QStringList listed;
        listing.keysAsStringList(listed);
        EXPECT_EQ(listed, keys) << "no phantom key";
        EXPECT_EQ(folderItems(messages), keys) << "init swept the leftover";
    }
}

TEST_F(AtomicFileWriterTest, OnlyStaleTemporariesAreSweptAndTheyNeverCountAsKeys) {
    const QString messages = path("messages");
    fHash store(messages, "ttxt", "TEXT");
    store.set("m1", "x");
    // The number after pxtmp- is a process id. 999999999 is above what Linux or macOS hands out,
    // so it belongs to no process, while getppid names one that is running.
    const QString ofADeadProcess = ".m2.pxtmp-999999999-Ab12Cd";
    const QString ofALiveProcess = QStringLiteral(".m3.pxtmp-%1-Ab12Cd").arg(::getppid());
    const QString foreign = ".m4.pxtmp-x";
    for (const QString& name : {ofADeadProcess, ofALiveProcess, foreign}) {
        // The content is a valid string line, so the name alone decides whether the item is a key.
        testing::writeBytes(QDir(messages).filePath(name), "sx\r\n");
    }
    EXPECT_EQ(store.len(), 2) << "a foreign hidden file is still a key";
    EXPECT_EQ(store.nthKey(1), "m1");
    EXPECT_FALSE(store.defined(".m2.pxtmp-999999999-Ab12Cd"));
    // The store was opened before these files were laid down, so the sweep has to be run again.
    store.init();
    EXPECT_EQ(folderItems(messages), (QStringList{ofALiveProcess, foreign, "m1"}))
        << "another running program may be saving";
}

TEST_F(AtomicFileWriterTest, FilesAreOwnerOnlyAndOnlyNewOnesAreTagged) {
    RecordingFileTagger::Installed installed;
    AtomicFileWriter writer;
    const FileType prefs{"TEXT", "R*ch"};
    ASSERT_TRUE(writer.replaceFile(path("new"), "one", prefs));
    EXPECT_EQ(testing::modeOf(path("new")), 0600u);

    testing::writeBytes(path("old"), "shared");
    // Others may read and write the old file; the replacement must not take that mode over.
    QFile::setPermissions(path("old"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther);
    ASSERT_TRUE(writer.replaceFile(path("old"), "mine", prefs));
    EXPECT_EQ(testing::modeOf(path("old")), 0600u);
    EXPECT_EQ(fileBytes(path("old")), QByteArray("mine"));
    EXPECT_EQ(installed.tagger->paths, QStringList{path("new")});

    EXPECT_FALSE(writer.replaceFile(path("missing/x"), "y", prefs));
}

} // namespace
} // namespace pax

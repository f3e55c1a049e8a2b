/*
 * These tests ask what fileHash and fHash leave on disk when their process dies in the middle of a
 * save. A forked child saves through DyingFiles, whose reached hook exits at a chosen step; the
 * parent waits for it and then reads the same paths with new stores. Dying before the rename must
 * leave the old content and dying after it the new, while a journalled store keeps a change once
 * its append is written. The last test covers the sweep of leftover temporaries.
 */
#include "platform/RealFiles.h"
#include "storage/fHash.h"
#include "storage/fileHash.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace pax {
namespace {

using testing::folderItems;

using Step = RealFiles::Step;

// The real file system, in a process that dies, as in a power cut, when a replace reaches a step.
class DyingFiles : public RealFiles {
public:
    explicit DyingFiles(Step dieAt) : m_dieAt(dieAt) {}

protected:
    void reached(Step step) override {
        // _exit skips destructors, so the store being saved gets no chance to tidy up behind
        // itself.
        if (step == m_dieAt) {
            ::_exit(0);
        }
    }

private:
    Step m_dieAt;
};

// Runs save in a child process that dies at the step; false when it did not die there.
bool dieWhileSaving(Step step, const std::function<void(std::shared_ptr<Files>)>& save) {
    const pid_t child = ::fork();
    if (child == 0) {
        save(std::make_shared<DyingFiles>(step));
        ::_exit(1); // the step was never reached
    }
    int status = 0;
    // Status 0 stands for death at the step and 1 for a save that returned; a child ended by a
    // signal fails WIFEXITED and counts as neither.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST(CrashedSaveTest, AWriterKilledAtAnyStepLeavesOldOrNewContentAndNoExtraKey) {
    struct Case {
        Step step;
        bool newContent;
    };
    for (const Case c : {Case{Step::Created, false}, Case{Step::Written, false},
                         Case{Step::Synced, false}, Case{Step::Renamed, true}}) {
        SCOPED_TRACE(int(c.step));
        QTemporaryDir dir;
        const QString settings = QDir(dir.path()).filePath("settings");
        fileHash before(settings);
        before.set("logLevel", qint32(4));
        ASSERT_TRUE(before.save());
        ASSERT_TRUE(dieWhileSaving(c.step, [&](std::shared_ptr<Files> files) {
            fileHash changing(settings);
            changing.setFiles(std::move(files));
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
        ASSERT_TRUE(dieWhileSaving(c.step, [&](std::shared_ptr<Files> files) {
            // Here the files go in with the constructor, so opening the folder runs through them
            // as well; the folder is there already, and the write happens in set.
            fHash store(messages, "ttxt", "TEXT", std::move(files));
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

TEST(CrashedSaveTest, AJournalledStoreKilledAfterItsAppendKeepsTheChange) {
    QTemporaryDir dir;
    const QString users = QDir(dir.path()).filePath("users");
    fileHash before(users);
    before.setJournalled(true);
    before.set("Ann", "in");
    before.set("Ben", "in");
    ASSERT_TRUE(before.save());
    ASSERT_TRUE(dieWhileSaving(Step::Written, [&](std::shared_ptr<Files> files) {
        fileHash changing(users);
        changing.setJournalled(true);
        // Loading comes before setFiles, so it goes through the ordinary files, and the child then
        // changes a table that matches the disk.
        changing.load();
        changing.setFiles(std::move(files));
        changing.set("Ann", "out");
        changing.deleteKey("Ben");
        // Written is reached once the append is out, and by then it must record the removal of Ben
        // as well as the new value of Ann. Nothing after that step runs in the child.
        changing.save();
    }));
    fileHash after(users);
    after.setJournalled(true);
    EXPECT_TRUE(after.load());
    EXPECT_EQ(after.get("Ann"), Variant("out"));
    EXPECT_FALSE(after.defined("Ben"));
    EXPECT_EQ(folderItems(dir.path()), QStringList{"users"});
}

TEST(CrashedSaveTest, OnlyStaleTemporariesAreSweptAndTheyNeverCountAsKeys) {
    QTemporaryDir dir;
    const QString messages = QDir(dir.path()).filePath("messages");
    fHash store(messages, "ttxt", "TEXT");
    store.set("m1", "x");
    const QString ofADeadProcess = ".m2.pxtmp-999999999-Ab12Cd";
    // The parent process is running, so a temporary that carries its id may still be in use and
    // must stay.
    const QString ofALiveProcess = QStringLiteral(".m3.pxtmp-%1-Ab12Cd").arg(::getppid());
    const QString foreign = ".m4.pxtmp-x";
    for (const QString& name : {ofADeadProcess, ofALiveProcess, foreign}) {
        testing::writeBytes(QDir(messages).filePath(name), "sx\r\n");
    }
    // Counted are .m4.pxtmp-x, whose ending does not have the form of a temporary, and m1; the dot
    // sorts first, so m1 is at index 1.
    EXPECT_EQ(store.len(), 2) << "a foreign hidden file is still a key";
    EXPECT_EQ(store.nthKey(1), "m1");
    EXPECT_FALSE(store.defined(".m2.pxtmp-999999999-Ab12Cd"));
    store.init();
    EXPECT_EQ(folderItems(messages), (QStringList{ofALiveProcess, foreign, "m1"}))
        << "another running program may be saving";
}

} // namespace
} // namespace pax

/*
 * Checks that the saves of one turn share a single sync per file, and that replies handed to
 * afterCommit() hear whether that sync worked. A save appends through FaultInjectingFiles into
 * MemoryFiles and notes itself with the commit; the sync and the replies follow when told() lets
 * the event loop run. A test therefore saves first, then registers its reply, then waits.
 */
#include "storage/groupCommit.h"
#include "storage/fileHash.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/MemoryFiles.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace pax {
namespace {

// Journalled stores in memory appending through one commit, and the outcomes of the replies
// that waited for it.
class GroupCommitTest : public ::testing::Test {
protected:
    // Both files exist, empty, before a store loads them, so a first save can append instead of
    // having to create its file.
    GroupCommitTest() {
        memory->folders.insert("/d");
        for (const char* name : {"/d/users", "/d/notes"}) {
            memory->contents.insert(name, QByteArray());
        }
    }

    std::unique_ptr<fileHash> store(const QString& path) {
        auto made = std::make_unique<fileHash>(path);
        made->setJournalled(true);
        // The paths exist only in memory, so the files have to be in place before load().
        made->setFiles(files);
        made->load();
        made->setCommit(commit);
        return made;
    }
    // A reply waiting for the commit: its outcome once told.
    std::optional<bool>& waitingReply() {
        // Each outcome has an allocation of its own, because the callback keeps a pointer to it
        // and the test a reference; both must stay valid when the vector grows.
        outcomes.push_back(std::make_unique<std::optional<bool>>());
        std::optional<bool>* outcome = outcomes.back().get();
        commit->afterCommit([outcome](bool committed) { *outcome = committed; });
        return *outcome;
    }
    // Runs the event loop until the outcome is set and gives false if that takes longer than ten
    // seconds.
    bool told(const std::optional<bool>& outcome) {
        return QTest::qWaitFor([&] { return outcome.has_value(); }, 10000);
    }

    std::shared_ptr<MemoryFiles> memory = std::make_shared<MemoryFiles>();
    std::shared_ptr<FaultInjectingFiles> files = std::make_shared<FaultInjectingFiles>(memory);
    std::shared_ptr<groupCommit> commit = std::make_shared<groupCommit>();
    std::vector<std::unique_ptr<std::optional<bool>>> outcomes;
};

TEST_F(GroupCommitTest, TheSavesOfATurnAreSyncedOncePerFileBeforeTheirRepliesGo) {
    auto users = store("/d/users");
    auto notes = store("/d/notes");
    const quint64 notesBefore = commit->notes();
    for (qint32 i = 0; i < 5; ++i) {
        users->set(QStringLiteral("u%1").arg(i), i);
        users->save();
        const std::optional<bool>& reply = waitingReply();
        EXPECT_FALSE(reply.has_value()) << "never at once";
    }
    notes->set("n", 1);
    notes->save();
    // Five saves of users and one of notes make 5 + 1 = 6 notes.
    EXPECT_EQ(commit->notes(), notesBefore + 6);
    EXPECT_EQ(files->syncs, 0) << "the appends did not wait for the disk";
    EXPECT_TRUE(memory->syncs.isEmpty());

    // Waiting for the last reply is enough: the loop below finds the earlier ones told as well.
    ASSERT_TRUE(told(*outcomes.back()));
    EXPECT_EQ(memory->syncs.value("/d/users"), 1);
    EXPECT_EQ(memory->syncs.value("/d/notes"), 1);
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(*outcome, true);
    }

    // The next turn is a commit of its own.
    users->set("late", 9);
    users->save();
    const std::optional<bool>& late = waitingReply();
    ASSERT_TRUE(told(late));
    EXPECT_EQ(late, true);
    EXPECT_EQ(memory->syncs.value("/d/users"), 2);
    EXPECT_EQ(memory->syncs.value("/d/notes"), 1) << "nothing appended to it since";
}

TEST_F(GroupCommitTest, AFailedSyncOrSaveTurnsTheWaitingRepliesIntoFailuresUntilItIsSavedAgain) {
    auto users = store("/d/users");
    users->set("a", 1);
    users->save();

    // The first save has not been synced yet, as the event loop has not run, so this failure hits
    // the commit that covers both a and b.
    files->syncFailsAt = [](const QString& path) { return path == "/d/users"; };
    users->set("b", 2);
    users->save();
    const std::optional<bool>& afterFailedSync = waitingReply();
    ASSERT_TRUE(told(afterFailedSync));
    EXPECT_EQ(afterFailedSync, false);

    // What was appended may not be on disk: the next save writes the file whole.
    files->syncFailsAt = {};
    const int appends = files->appends;
    users->set("c", 3);
    EXPECT_TRUE(users->save());
    // An unchanged append count together with all three pairs in the file shows that the save
    // replaced the file.
    EXPECT_EQ(files->appends, appends);
    EXPECT_EQ(memory->contents.value("/d/users"), "a\r\ni1\r\nb\r\ni2\r\nc\r\ni3\r\n");

    files->fullAt = [](const QString&) { return true; };
    users->set("d", 4);
    EXPECT_FALSE(users->save());
    const std::optional<bool>& afterFailedSave = waitingReply();
    ASSERT_TRUE(told(afterFailedSave));
    EXPECT_EQ(afterFailedSave, false);

    // Each commit saves the failing store again; once the disk takes it, the replies are "+".
    files->fullAt = {};
    // The test neither sets nor saves here. The commit itself has to retry the store, or d would
    // stay off the disk and this reply would fail too.
    const std::optional<bool>& nextTurn = waitingReply();
    ASSERT_TRUE(told(nextTurn));
    EXPECT_EQ(nextTurn, true);
    EXPECT_TRUE(memory->contents.value("/d/users").endsWith("d\r\ni4\r\n"));
}

TEST_F(GroupCommitTest, WhatIsPendingWhenTheCommitGoesIsSynced) {
    auto users = store("/d/users");
    users->set("a", 1);
    users->save();
    const std::optional<bool>& reply = waitingReply();
    // This drops only the fixture's share of the commit. The store's share is the last one, so
    // destroying the store ends the commit, which syncs and tells the reply without the event loop
    // running.
    commit.reset();
    EXPECT_EQ(memory->syncs.value("/d/users"), 0) << "the store still holds the commit";
    users.reset();
    EXPECT_EQ(memory->syncs.value("/d/users"), 1);
    EXPECT_EQ(reply, true);
}

} // namespace
} // namespace pax

/*
 * Checks that a copy of the program finds one already running through a lock file and a local
 * socket in a private folder. The first copy holds the lock and listens; a later one learns that
 * it is not alone and makes the first run its raise callback. That call arrives through the event
 * loop, so the tests wait for it instead of reading the counter at once. Hand-driven timers let a
 * silent client's time run out without delay. The remaining tests cover which folder is accepted
 * and which account may connect.
 */
#include "app/ProcessDeclares.h"

#include "tests/support/ManualTimers.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pax {
namespace {

// Part of the file names the tests expect, as in paxtell-BRCQ.lock.
const QString creator = QStringLiteral("BRCQ");

// Every entry of a folder with its change time, and the folder's own: any file made, removed or
// written shows.
QStringList folderState(const QString& folder) {
    const auto stamp = [](const QString& path) {
        // Zeroed, so a path that cannot be read gives "0.0 0" instead of stray values. lstat()
        // stamps a symbolic link itself, not what it points to.
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        // Nanoseconds tell apart two writes within one second. The mode is octal and includes the
        // file type, so a folder of mode 0700 ends in 40700.
        return QStringLiteral("%1.%2 %3")
            .arg(info.st_mtim.tv_sec)
            .arg(info.st_mtim.tv_nsec)
            .arg(info.st_mode, 0, 8);
    };
    QStringList state{stamp(folder)};
    // Without QDir::System the listing would leave out sockets, and without QDir::Hidden names
    // that begin with a dot.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        state.append(name + QLatin1Char(' ') + stamp(folder + QLatin1Char('/') + name));
    }
    return state;
}

// A socket file that nobody listens on, as a copy that died leaves it.
void makeDeadSocket(const QString& path) {
    // bind() creates the socket file and close() leaves it behind. As listen() is never called, a
    // connection to it is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The zeroed struct supplies the null that ends the copied path.
    std::memcpy(address.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

class SingleCopy : public ::testing::Test {
protected:
    QString socketPath() const { return folder.path() + QStringLiteral("/paxtell-BRCQ.socket"); }
    // The callback keeps a reference to raised, so the counter must outlive the copy. Both copies
    // of a test share the fixture's folder and timers.
    std::unique_ptr<singleCopy> copy(int& raised) {
        return std::make_unique<singleCopy>(
            creator, [&raised] { ++raised; }, folder.path(), timers.factory());
    }

    QTemporaryDir folder; // made 0700, as a runtime folder is
    ManualTimers timers;
    int firstRaised = 0;
    int laterRaised = 0;
};

TEST_F(SingleCopy, ALaterCopyFindsTheFirstRaisesItAndTouchesNoFile) {
    auto first = copy(firstRaised);
    ASSERT_FALSE(first->otherCopyRunning());
    EXPECT_TRUE(QFile::exists(socketPath()));
    // Taken once the first copy has made its own files, so any difference later is the later
    // copy's doing.
    const QStringList before = folderState(folder.path());

    auto later = copy(laterRaised);
    EXPECT_TRUE(later->otherCopyRunning());
    EXPECT_TRUE(ProcessDeclares::macProcessSameCreatorRunning(*later)); // the same answer again
    // The later copy may go away at once, as a real one does when it ends; the raise must still
    // arrive.
    later.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstRaised == 1; }, 10000));
    EXPECT_EQ(laterRaised, 0);
    EXPECT_EQ(folderState(folder.path()), before);

    first.reset(); // its socket and lock go with it, so the next copy is first again
    EXPECT_FALSE(QFile::exists(socketPath()));
    auto next = copy(laterRaised);
    EXPECT_FALSE(next->otherCopyRunning());
}

TEST_F(SingleCopy, ASocketLeftByACopyThatDiedIsReplaced) {
    // Both copies die at the end of each round and take their socket with them. The second round
    // needs that, because bind() fails on a path that exists.
    for (const bool plainFile : {true, false}) {
        SCOPED_TRACE(plainFile ? "plain file" : "dead socket");
        if (plainFile) {
            QFile stale(socketPath());
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        } else {
            makeDeadSocket(socketPath());
        }
        int raised = 0;
        auto first = copy(raised);
        ASSERT_FALSE(first->otherCopyRunning());
        auto later = copy(laterRaised);
        EXPECT_TRUE(later->otherCopyRunning());
        EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 10000));
    }
}

TEST_F(SingleCopy, ALiveLockHolderThatDoesNotAnswerCountsAsRunning) {
    // This live process holds the lock and there is no socket beside it, so the answer has to come
    // from the lock alone.
    QLockFile held(folder.path() + QStringLiteral("/paxtell-BRCQ.lock"));
    ASSERT_TRUE(held.tryLock(0));
    const QStringList before = folderState(folder.path());

    auto later = copy(laterRaised);
    EXPECT_TRUE(later->otherCopyRunning());
    EXPECT_EQ(folderState(folder.path()), before);
}

// A first copy that cannot listen still runs; it keeps the lock, so later copies end rather than
// start a second unguarded one.
TEST_F(SingleCopy, AFirstCopyThatCannotListenRunsAndKeepsLaterOnesOut) {
    // A folder in the socket's place makes listening fail: the name is taken, and unlinking it as
    // a file does not work on a folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("paxtell-BRCQ.socket")));
    auto first = copy(firstRaised);
    EXPECT_FALSE(first->otherCopyRunning());
    auto later = copy(laterRaised);
    EXPECT_TRUE(later->otherCopyRunning());
}

TEST_F(SingleCopy, AClientThatDoesNotSayTheWordIsDroppedWithoutRaising) {
    struct Case {
        const char* name;
        QByteArray sent;
        bool quiet; // dropped only when its time is up
    };
    // The first three can be refused from their bytes. "rais" and an empty message could still
    // grow into the word, so only the timer can end those.
    const Case cases[] = {
        {"another word", "hello\n", false},
        {"more than the word", "raise\nraise\n", false},
        {"the word in capitals", "RAISE\n", false},
        {"half the word", "rais", true},
        {"nothing", "", true},
    };
    auto first = copy(firstRaised);
    ASSERT_FALSE(first->otherCopyRunning());
    // Each accepted client adds one timer, and the count does not drop when a client goes. The
    // third client therefore waits for count() to reach 3 and owns at(2).
    std::size_t accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket client;
        client.connectToServer(socketPath());
        ASSERT_TRUE(client.waitForConnected(5000));
        // With nothing written, waitForBytesWritten() would return false and fail the test.
        if (!c.sent.isEmpty()) {
            client.write(c.sent);
            ASSERT_TRUE(client.waitForBytesWritten(5000));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return timers.count() == accepted + 1; }, 10000));
        EXPECT_EQ(timers.at(accepted).periodMs, 2000);
        // For the other cases the timer is left alone, so the disconnection below must come from
        // what was sent.
        if (c.quiet) {
            timers.at(accepted).fire();
        }
        ++accepted;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return client.state() == QLocalSocket::UnconnectedState; }, 10000));
    }
    EXPECT_EQ(firstRaised, 0);

    auto later = copy(laterRaised); // the first still listens after all that
    EXPECT_TRUE(later->otherCopyRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstRaised == 1; }, 10000));
}

TEST(SingleCopyFolder, AFolderOtherAccountsCanReachIsNotUsed) {
    QTemporaryDir open;
    // QTemporaryDir makes its folder 0700, so it has to be opened up on purpose.
    ASSERT_EQ(::chmod(QFile::encodeName(open.path()).constData(), 0777), 0);
    int raised = 0;
    singleCopy first(
        creator, [&raised] { ++raised; }, open.path());
    EXPECT_FALSE(first.otherCopyRunning());
    singleCopy later(
        creator, [&raised] { ++raised; }, open.path());
    EXPECT_FALSE(later.otherCopyRunning()); // no guard: each runs rather than trust the folder
    // Neither a lock nor a socket may be left in the refused folder; QDir::System makes a socket
    // count.
    EXPECT_TRUE(
        QDir(open.path())
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST(SingleCopyFolder, WithoutASafeRuntimeFolderAFolderOfOursInTheTemporaryFolderServes) {
    QTemporaryDir temporary;
    QTemporaryDir unsafeRuntime;
    ASSERT_EQ(::chmod(QFile::encodeName(unsafeRuntime.path()).constData(), 0755), 0);
    // The user id keeps accounts apart in a shared temporary folder: user 1000 gets paxtell-1000.
    const QString ours =
        temporary.path() + QStringLiteral("/paxtell-") + QString::number(::geteuid());
    // The first round has to create the folder; the second finds it there from the first and must
    // accept it again.
    for (const bool runtimeSet : {false, true}) {
        SCOPED_TRACE(runtimeSet ? "runtime folder not 0700" : "no runtime folder");
        // Declared before the copies, so it is destroyed after them and the variables hold for as
        // long as they live.
        ScopedEnvironment environment;
        environment.set("TMPDIR", QFile::encodeName(temporary.path()));
        if (runtimeSet) {
            environment.set("XDG_RUNTIME_DIR", QFile::encodeName(unsafeRuntime.path()));
        } else {
            environment.unset("XDG_RUNTIME_DIR");
        }
        int raised = 0;
        singleCopy first(creator, [&raised] { ++raised; });
        ASSERT_FALSE(first.otherCopyRunning());
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(ours).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(QFile::exists(ours + QStringLiteral("/paxtell-BRCQ.socket")));
        // A runtime folder that is refused is not written to either.
        EXPECT_TRUE(QDir(unsafeRuntime.path()).isEmpty());
        singleCopy later(creator, [] {});
        EXPECT_TRUE(later.otherCopyRunning());
        EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 10000));
    }

    // Made open by someone else in the meantime: not used, and no other folder in its place.
    ASSERT_EQ(::chmod(QFile::encodeName(ours).constData(), 0777), 0);
    // The loop's copies are gone and took their files along, so anything found in the folder below
    // would be this copy's.
    ScopedEnvironment environment;
    environment.set("TMPDIR", QFile::encodeName(temporary.path()));
    environment.unset("XDG_RUNTIME_DIR");
    singleCopy first(creator, [] {});
    EXPECT_FALSE(first.otherCopyRunning());
    EXPECT_TRUE(QDir(ours).isEmpty());
    // The one entry is the folder made earlier; a substitute beside it would make two.
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
}

TEST(SingleCopyPeer, OnlyOurOwnAccountIsAccepted) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of the pair belong to this process, so the peer is our own account. The 64-bit
    // result leaves room for -1 beside every 32-bit user id.
    EXPECT_EQ(singleCopy::peerUid(pair[0]), qint64(::geteuid()));
    EXPECT_TRUE(singleCopy::acceptsPeer(singleCopy::peerUid(pair[0])));
    ::close(pair[0]);
    ::close(pair[1]);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(singleCopy::peerUid(pipeEnds[0]), -1); // not a socket: nobody can be told
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_EQ(singleCopy::peerUid(-1), -1);

    // -1 is what peerUid() gives when it cannot tell, and 0 is root, which gets no exception.
    for (const qint64 uid : {qint64(-1), qint64(0), qint64(::geteuid()) + 1, qint64(65534)}) {
        // Skips an entry that happens to be the account running the test, such as 0 when run as
        // root.
        if (uid != qint64(::geteuid())) {
            EXPECT_FALSE(singleCopy::acceptsPeer(uid)) << uid;
        }
    }
}

} // namespace
} // namespace pax

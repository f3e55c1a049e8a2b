// Whole programs, each with its own home, on 127.0.0.1 and 127.0.0.2 of the test namespace.

#include "messenger/messengerLayer.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "platform/privateFolder.h"
#include "settings/VKnetworking.h"
#include "settings/userIdentity.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <memory>

namespace pax::testing {
namespace {

class TwoPrograms : public ::testing::Test {
protected:
    // Runs again for each test, as gtest builds a new fixture every time.
    TwoPrograms() { initializeMessengerLayer(nullptr); }

    QTemporaryDir homes;
    // Both programs share this port; their loopback addresses keep them apart.
    quint16 port = AppFixture::freePort();
};

TEST_F(TwoPrograms, FindEachOtherByUDPHelloAndListEachOtherAvailable) {
    Program ann(QStringLiteral("Ann"), 1, port, homes.path());
    Program ben(QStringLiteral("Ben"), 2, port, homes.path());
    QElapsedTimer elapsed;
    elapsed.start();
    ann.start();
    ben.start();
    ASSERT_TRUE(ann.process().waitForStarted(10000));
    ASSERT_TRUE(ben.process().waitForStarted(10000));
    // Both directions must hold in the same poll. The wait keeps this process's event loop running
    // and gives up after 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ann.lists(QStringLiteral("Ben"), ben.address()) &&
                   ben.lists(QStringLiteral("Ann"), ann.address());
        },
        30000));
    std::printf("found each other after %lld ms\n", static_cast<long long>(elapsed.elapsed()));
    // A program that listed its peer and then ended would have passed the wait, so both are looked
    // at again.
    EXPECT_EQ(ann.process().state(), QProcess::Running);
    EXPECT_EQ(ben.process().state(), QProcess::Running);
}

TEST_F(TwoPrograms, ASecondCopyEndsAtOnceWithZero) {
    Program ann(QStringLiteral("Ann"), 1, port, homes.path());
    ann.start();
    ASSERT_TRUE(ann.process().waitForStarted(10000));
    // A started process may not be set up yet. The directory file shows that the first copy has
    // got far enough to be found by a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ann.directoryFile()); }, 30000));
    QProcess second;
    // Same home, address and port as the first copy, but in a process object of its own.
    ann.start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    // The exit code means something only after a normal exit.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(ann.process().state(), QProcess::Running);
}

} // namespace
} // namespace pax::testing

// Quit: goodbyes to the peers over loopback, the bounded wait on a fake clock and hand-fired
// timers, and the clean-up.

#include "app/quitSignals.h"
#include "messenger/VKfHash.h"
#include "messenger/messengerLayer.h"
#include "net/TQconnQueue.h"
#include "net/TQencryptionHeader.h"
#include "net/TQencryptionStandard.h"
#include "net/TQmessage.h"
#include "net/TQreceiveConn.h"
#include "net/TQserver.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/PXTmessenger.h"
#include "settings/userIdentity.h"
#include "tests/app/AppFixture.h"
#include "tests/node/ListeningNode.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/windowMain.h"

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

namespace pax::testing {
namespace {

// A peer that takes the connection and never answers.
class SilentPeer {
public:
    SilentPeer(const char* address, quint16 port) {
        server.listen(QHostAddress(QString::fromLatin1(address)), port);
    }
    // The peer's end of the first connection, once it came.
    QTcpSocket* connection() {
        if (!accepted && server.hasPendingConnections()) {
            accepted = server.nextPendingConnection();
        }
        return accepted;
    }
    bool reached() { return connection() != nullptr; }

    QTcpServer server;
    QTcpSocket* accepted = nullptr;
};

class AppQuit : public AppFixture {
protected:
    void setNetworking(const char* key, const Variant& value) {
        VKnetworking(dataFolder()).setSave(QString::fromLatin1(key), value);
    }
    // Starts the program with the peers known and available at their addresses. They are known
    // before they come on-line, so that no status mail to a new user joins the goodbyes.
    app& startWith(const QList<std::pair<QString, QString>>& peers) {
        app& started = start();
        for (bool available : {false, true}) {
            for (const auto& [name, address] : peers) {
                started.node()->destinationList()->addTCPIP(name, address, available, QString(),
                                                            "2.0.0", QString(), true);
            }
        }
        QCoreApplication::processEvents(); // any mail it would send would start now
        EXPECT_EQ(queued(), 0);
        return started;
    }
    qsizetype queued() const { return program->node()->sendQ()->count(); }
    bool waitCursorShown() const {
        return QGuiApplication::overrideCursor() &&
               QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }
    // The timer the quit made: the last one.
    ManualTimers::Driver& quitWait() { return timers.at(timers.count() - 1); }
    // The clean-up dropped the node's directory and stopped listening.
    bool cleanedUp() const {
        return program->node()->destinationList() == nullptr &&
               !(program->server()->listenerIP() && program->server()->listenerIP()->isListening());
    }
};

TEST_F(AppQuit, NobodyAvailableEndsAtOnceWithoutAWaitCursor) {
    app& program = start();
    const std::size_t timersBefore = timers.count();
    program._FileQuit_Action();
    EXPECT_TRUE(program.quitting());
    EXPECT_TRUE(program.quitRequested());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(timers.count(), timersBefore);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(cleanedUp());
}

TEST_F(AppQuit, ASilentPeerEndsTheRunOnTheFirstPeriodAfterTheLimitWithItsConnectionAborted) {
    setNetworking("useUDPscan", Variant(false));
    SilentPeer ben("127.0.0.2", port);
    ASSERT_TRUE(ben.server.isListening());
    app& program = startWith({{"Ben", "127.0.0.2"}});

    program._FileQuit_Action();
    EXPECT_FALSE(program.quitRequested());
    EXPECT_EQ(queued(), 1);
    EXPECT_TRUE(waitCursorShown());
    EXPECT_EQ(quitWait().periodMs, 33);
    EXPECT_TRUE(quitWait().repeating);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ben.reached(); }));

    // A second Quit while waiting changes nothing.
    const std::size_t timersWaiting = timers.count();
    program._FileQuit_Action();
    EXPECT_EQ(timers.count(), timersWaiting);
    EXPECT_FALSE(program.quitRequested());

    clock.advanceMilliseconds(2500); // exactly 150 ticks: not yet over the limit
    quitWait().fire();
    EXPECT_FALSE(program.quitRequested());
    EXPECT_EQ(queued(), 1);

    clock.advanceMilliseconds(17);
    quitWait().fire();
    EXPECT_TRUE(program.quitRequested());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(queued(), 0);
    EXPECT_TRUE(cleanedUp());
    EXPECT_FALSE(waitCursorShown());
    EXPECT_FALSE(quitWait().armed);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ben.connection()->state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(AppQuit, AnsweredGoodbyesEndTheRunOnTheFirstPeriodAfterTheQueueEmptied) {
    setNetworking("useUDPscan", Variant(false));
    initializeMessengerLayer(nullptr); // the peer comes before the program, which would do it
    ListeningNode ben("Ben", "127.0.0.2", port, QDir(home.path()).filePath("ben"));
    ben.client.netPass = QStringLiteral("quinbelt"); // the program's default pass phrase
    ben.node->destinationList()->addTCPIP("Ann", "127.0.0.1", true, QString(), "2.0.0", QString(),
                                          true);
    app& program = startWith({{"Ben", "127.0.0.2"}});

    program._FileQuit_Action();
    quitWait().fire(); // the goodbye has not left yet
    EXPECT_FALSE(program.quitRequested());

    ASSERT_TRUE(QTest::qWaitFor([&] { return queued() == 0; }));
    EXPECT_FALSE(ben.isAvailable("Ann")); // Ben heard the goodbye
    EXPECT_FALSE(program.quitRequested());
    quitWait().fire();
    EXPECT_TRUE(program.quitRequested());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(cleanedUp());
    EXPECT_FALSE(waitCursorShown());
}

TEST_F(AppQuit, WithUDPOnOnlyPeersOutsideTheOwnSubnetGetATCPGoodbye) {
    network->addresses.clear();
    network->addAddress("127.0.0.1", "255.255.255.0");
    SilentPeer inside("127.0.0.2", port);
    SilentPeer outside("127.0.1.2", port);
    app& program = startWith({{"Ben", "127.0.0.2"}, {"Cy", "127.0.1.2"}});

    program._FileQuit_Action();
    EXPECT_EQ(queued(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outside.reached(); }));
    EXPECT_FALSE(inside.reached());
    // The direct form of a second request while waiting ends at once.
    EXPECT_FALSE(program.quitRequest());
    EXPECT_TRUE(cleanedUp());
    EXPECT_EQ(queued(), 0);
    EXPECT_FALSE(waitCursorShown());
}

TEST_F(AppQuit, ARunningScanIsAbortedAndItsEndHandledFirst) {
    setNetworking("IPscanningActive", Variant(true));
    setNetworking("IPscanningRangeList", Variant(QStringLiteral("127.0.0.5-6:%1:t=Lab").arg(port)));
    app& program = start();
    program.scanNetwork();
    ASSERT_TRUE(program.messenger()->scanner());
    ASSERT_TRUE(program.theMainWin()->scanning());

    program._FileQuit_Action();
    EXPECT_EQ(program.messenger()->scanner(), nullptr);
    EXPECT_FALSE(program.theMainWin()->scanning());
    EXPECT_TRUE(program.quitRequested());
    EXPECT_TRUE(cleanedUp());
}

TEST_F(AppQuit, AQuitBeforeTheNodeExistsEndsWithoutGoodbyes) {
    program = std::make_unique<app>(environment());
    EXPECT_FALSE(program->quitRequest());
    EXPECT_TRUE(program->quitting());
    EXPECT_EQ(timers.count(), 0u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Column widths and the sort column set just before quitting, with no resize after them, come
// back at the next start.
TEST_F(AppQuit, TheRosterListLayoutIsKeptThroughAQuit) {
    {
        app& program = start();
        lbKnownCell& list = *program.theMainWin()->users();
        list.horizontalHeader()->resizeSection(windowMain::kColumnName, 150);
        list.sortByColumn(windowMain::kColumnDate, Qt::DescendingOrder);
        program._FileQuit_Action();
        ASSERT_TRUE(program.quitRequested());
        stop();
    }
    app& again = start();
    const rosterListLayout& layout = again.theMainWin()->usersLayout();
    EXPECT_EQ(layout.columnWidths().section(',', 1, 1), "150");
    EXPECT_EQ(layout.headingIndex(), windowMain::kColumnDate);
    EXPECT_EQ(layout.sortDirection(windowMain::kColumnDate), -1);
    EXPECT_TRUE(again.theMainWin()->isVisible()) << "the quit did not record it as hidden";
}

TEST_F(AppQuit, TheCleanUpClosesOpenSheetsOnly) {
    app& program = start();
    QDialog sheet(nullptr, Qt::Sheet);
    QWidget other;
    sheet.show();
    other.show();
    program._FileQuit_Action();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(other.isVisible());
}

// A peer half-way through a mail when the program quits: its connection ends with the quit, the
// rest of the mail reaches nobody, and the program goes without anything left calling into it.
TEST_F(AppQuit, APeerHalfWayThroughItsMailIsCutOffByTheQuit) {
    app& program = start();
    FakeNode ben;
    ben.name = QStringLiteral("Ben");
    TQmessage mail(QStringLiteral("msg"), ben, QStringLiteral("Ann"));
    mail.set(QStringLiteral("id"), QStringLiteral("m1"));
    mail.set(QStringLiteral("text"), QString(4000, u'x')); // the header lies in the first half
    QByteArray plain;
    for (const TQmessageItem& item : mail.buildEncodedMessage(QString(), false)) {
        plain += item.text;
    }
    const qsizetype half = plain.size() / 2;
    const TQencryptionStandard crypter(QStringLiteral("quinbelt")); // the default pass phrase
    QTcpSocket peer;
    peer.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    peer.write(TQencryptionHeader::build(crypter) + crypter.encryptForSend(plain.first(half)));
    const auto receiveQueue = program.server()->receiveQ();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return receiveQueue->count() == 1 &&
               std::static_pointer_cast<TQreceiveConn>(receiveQueue->connections()[0])->hasHeader();
    }));

    program._FileQuit_Action();
    EXPECT_TRUE(program.quitRequested());
    EXPECT_TRUE(receiveQueue->isEmpty());
    peer.write(crypter.encryptForSend(plain.sliced(half)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(program.messenger()->messageStore().len(), 0);
    stop();
    QCoreApplication::processEvents();
}

// The program itself: a logout's SIGTERM takes the road of Quit and ends the run with 0.
TEST_F(AppQuit, TheProgramEndsWithZeroOnSIGTERM) {
    userIdentity(dataFolder(), names);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("HOME"), home.path());
    QProcess running;
    running.setProcessEnvironment(variables);
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.start(QStringLiteral(PAXTELL_PROGRAM),
                  {QStringLiteral("--bind-address"), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(running.waitForStarted(10000));
    // Listening on its port: the start-up is over and the signals are its own.
    QTcpSocket probe;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            probe.abort();
            probe.connectToHost(QStringLiteral("127.0.0.1"), port);
            return probe.waitForConnected(200);
        },
        30000));
    running.terminate();
    ASSERT_TRUE(running.waitForFinished(10000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
}

TEST(QuitSignals, TermAndIntReachTheCallbackOnTheEventLoopOnly) {
    int calls = 0;
    {
        quitSignals handler([&calls] { ++calls; });
        ASSERT_TRUE(handler.installed());
        for (int signal : {SIGTERM, SIGINT}) {
            const int before = calls;
            std::raise(signal);
            EXPECT_EQ(calls, before) << "called inside the handler";
            ASSERT_TRUE(QTest::qWaitFor([&] { return calls == before + 1; }));
        }
    }
    struct sigaction restored {};
    ::sigaction(SIGTERM, nullptr, &restored);
    EXPECT_EQ(restored.sa_handler, SIG_DFL);
}

} // namespace
} // namespace pax::testing

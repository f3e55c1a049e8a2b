// The Networking window of the program in the test process (Ann, 127.0.0.1) sets up a scan of
// 127.0.0.2-3, where the whole programs of Ben and Cal run with empty directories, and makes
// Ann a server. Neither UDP nor Bonjour is on anywhere; a listener on 127.0.0.4 stands for a
// machine outside the range.

#include "messenger/messengerLayer.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "settings/VKnetworking.h"
#include "tests/admin/app/NetworkingDriver.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace pax::testing {
namespace {

// Ann's settings and those of the peers are written in the constructor, before any program starts.
// No directory is written, so Ann can find Ben and Cal only through what the test sets in her
// window.
class NetworkingAcrossPrograms : public AppFixture {
protected:
    NetworkingAcrossPrograms() {
        initializeMessengerLayer(nullptr);
        names.name = QStringLiteral("Ann");
        for (Program* peer : {&ben, &cal}) {
            peer->turnOffUDPandBonjour();
        }
        VKnetworking settings(dataFolder());
        settings.setSave(QStringLiteral("useUDPscan"), Variant(false));
        settings.setSave(QStringLiteral("useRendezvous"), Variant(false));
        // Each connection is counted and its socket deleted at once; otherwise the sockets would
        // stay with the server until it is destroyed.
        QObject::connect(&outside, &QTcpServer::newConnection, [this] {
            ++outsideConnections;
            delete outside.nextPendingConnection();
        });
    }

    void startAll() {
        ASSERT_TRUE(outside.listen(QHostAddress(QStringLiteral("127.0.0.4")), port));
        appEnvironment made = environment();
        made.timers = {}; // scans step on the event loop's own timers
        program = std::make_unique<app>(made);
        program->Event_Open();
        ASSERT_FALSE(program->quitRequested());
        ben.start();
        cal.start();
        for (const Program* peer : {&ben, &cal}) {
            // The peers are separate processes, so an open port is the sign that they are ready to
            // be scanned.
            ASSERT_TRUE(QTest::qWaitFor([&] { return listens(peer->address()); }, 120000));
        }
        // Only connections made after the start count against the scan.
        outsideConnections = 0;
    }
    // Blocks for up to 200 ms a try; the probe closes its connection when it goes out of scope.
    bool listens(const QString& address) {
        QTcpSocket probe;
        probe.connectToHost(address, port);
        return probe.waitForConnected(200);
    }
    windowNetworking& chooseNetworking() {
        program->_EditNetworking_Action();
        windowNetworking* window = shownNetworkingWindow();
        EXPECT_TRUE(window);
        return *window;
    }
    // Whether the program's directory file lists Ann with the server flag.
    static bool knowsAnnAsServer(const Program& peer) {
        const QDir data(peer.dataFolder());
        const TQdestinationList files(peer.directoryFile(),
                                      data.filePath(QStringLiteral("deleted names")),
                                      QDir(peer.storageFolder()).filePath("read notes"), nullptr);
        const auto ann = files.destination(QStringLiteral("Ann"));
        return ann && ann->flags.contains(u's');
    }

    // Declared before the programs, whose initialisers use its path. Members are destroyed in
    // reverse order, so the folder outlives both.
    QTemporaryDir homes;
    Program ben{QStringLiteral("Ben"), 2, port, homes.path()};
    Program cal{QStringLiteral("Cal"), 3, port, homes.path()};
    QTcpServer outside;
    int outsideConnections = 0;
};

TEST_F(NetworkingAcrossPrograms, AScanRangeAndTheServerRoleSetInTheWindowReachOnlyThePeersInIt) {
    startAll();
    {
        windowNetworking& window = chooseNetworking();
        ASSERT_TRUE(addScanRange(window, QStringLiteral("127.0.0.2"), QStringLiteral("3")));
        window.ok_but().click();
    }
    const VKnetworking stored(dataFolder());
    ASSERT_TRUE(stored.get(QStringLiteral("IPscanningActive")).toBoolean());
    // Only the start is compared, since more text may follow the colon.
    ASSERT_TRUE(
        stored.get(QStringLiteral("IPscanningRangeList")).toText().startsWith("127.0.0.2-3:"));
    // The first window must be gone before the command is chosen again, or the second block could
    // get the one that is closing.
    ASSERT_TRUE(QTest::qWaitFor([] { return !shownNetworkingWindow(); }, 5000));

    {
        windowNetworking& window = chooseNetworking();
        window.server_chk().click();
        window.ok_but().click();
    }
    TQdestinationList& directory = *program->node()->destinationList();
    // Ann has both peers on line, so the scan has reached the two ends of the range.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return directory.isAvailable("Ben") && directory.isAvailable("Cal"); }, 60000));
    // The server role has to travel from Ann to each peer and into his directory file.
    for (const Program* peer : {&ben, &cal}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return knowsAnnAsServer(*peer); }, 60000))
            << peer->address().toStdString();
    }
    EXPECT_EQ(outsideConnections, 0);
    EXPECT_EQ(ben.process().state(), QProcess::Running);
    EXPECT_EQ(cal.process().state(), QProcess::Running);
}

} // namespace
} // namespace pax::testing

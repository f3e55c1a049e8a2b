/*
 * Changes settings of a running program and checks that the parts they concern follow at once: the
 * listening server, the engine, Bonjour, the autostart entry, the user's name and the status
 * choices. A test calls start(), stores a value in the live store, which notifies the program, and
 * then looks at the objects themselves. Local effects are checked directly, while anything that
 * goes through the event loop or to a peer is awaited with eventually(). The tests with peers add
 * two real nodes on loopback addresses and call meet() after start(), so that the programs know
 * one another without a scan.
 */
#include "tests/app/AppFixture.h"

#include "messenger/TQroutingTable.h"
#include "net/TQconnQueue.h"
#include "net/TQserver.h"
#include "net/listener.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/HVstatusList.h"
#include "roster/PXTmessenger.h"
#include "settings/VKprefs.h"
#include "settings/notifyParams.h"
#include "settings/startupItemsState.h"
#include "settings/userIdentity.h"
#include "tests/roster/RosterNodesOnLoopback.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

namespace pax::testing {
namespace {

// An unreadable file also gives empty bytes, so a test that compares two readings first has to
// make sure that the earlier one is not empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AppPrefsTest : public AppFixture {
protected:
    QString directoryFile() const {
        return QDir(storageFolder()).filePath(QStringLiteral("Paxtell 2 users"));
    }
    // Goes to the running program's own store, not to a second one on the same folder, so the
    // program reacts before this returns.
    void storeNetwork(const char* key, const Variant& value) {
        program->networking()->set(QString::fromLatin1(key), value);
    }
    // Lets every send handed to the engine so far make and store its message.
    static void runQueuedSends() {
        // The zero timer is queued behind the work already waiting in the event loop, so once it
        // has fired, that work has had its turn.
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        ASSERT_TRUE(eventually([&ran] { return ran; }));
    }
    // A completed TCP connection shows that something listens on the port; nothing is sent, and
    // the socket closes on return. The event loop has to run meanwhile, so the state is polled
    // through eventually().
    bool acceptsConnectionsOn(quint16 onPort) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), onPort);
        return eventually([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
};

TEST_F(AppPrefsTest, AStoredPortRestartsListeningThereAndAsksOneScan) {
    app& program = start();
    const quint16 other = freePort();
    ASSERT_NE(other, port);
    // Cleared by hand so that finding it set afterwards can only come from storing the port.
    program.startBonjourAfterScan = false;
    storeNetwork("listenPort", Variant(qint32(other)));
    EXPECT_EQ(program.node()->port(), other);
    EXPECT_EQ(program.server()->port(), other);
    EXPECT_TRUE(program.startBonjourAfterScan);
    EXPECT_TRUE(acceptsConnectionsOn(other));
    // Kept for the comparison at the end: the same scanner after the second store means that no
    // further scan was begun.
    const auto scan = program.messenger()->scanner();
    ASSERT_TRUE(scan);

    // The same port again: listening restarts all the same, and the running scan is the only one.
    program.startBonjourAfterScan = false;
    storeNetwork("listenPort", Variant(qint32(other)));
    EXPECT_TRUE(program.startBonjourAfterScan);
    EXPECT_TRUE(program.server()->listenerIP()->isListening());
    EXPECT_TRUE(acceptsConnectionsOn(other));
    EXPECT_EQ(program.messenger()->scanner(), scan);
}

TEST_F(AppPrefsTest, TheServerRoleTouchesTheDirectoryOnlyWhenItChanges) {
    app& program = start();
    const QByteArray before = fileBytes(directoryFile());
    ASSERT_FALSE(before.isEmpty());
    // The role is off already, so this store changes nothing and the directory file has to stay
    // the same byte for byte.
    storeNetwork("server", Variant(false));
    EXPECT_EQ(fileBytes(directoryFile()), before);
    EXPECT_FALSE(program.node()->myFlags().contains(u's'));
    EXPECT_TRUE(program.messenger()->scanner()); // the scan is asked all the same

    storeNetwork("server", Variant(true));
    EXPECT_TRUE(program.node()->myFlags().contains(u's'));
    // The own flags are part of the directory, so gaining "s" has to reach the file as well as the
    // node.
    EXPECT_NE(fileBytes(directoryFile()), before);
    storeNetwork("server", Variant(false));
    EXPECT_FALSE(program.node()->myFlags().contains(u's'));
}

TEST_F(AppPrefsTest, RoutingHopsAndDirectSendingReachTheEngine) {
    app& program = start();
    PXTmessenger& engine = *program.messenger();
    // Each text replaces the table made from the one before, and serialize() has to give back
    // exactly what was stored. "Pat:Uma" after the longer text shows that the old routes are not
    // merged in.
    for (const char* text : {"Sam", "Pat:Sam,Quinn:Tess", "Pat:Uma"}) {
        storeNetwork("routing", Variant(QString::fromLatin1(text)));
        ASSERT_TRUE(engine.routingTable) << text;
        EXPECT_EQ(engine.routingTable->serialize(), QString::fromLatin1(text));
    }
    // An empty text leaves the engine with no table at all, not with an empty one.
    storeNetwork("routing", Variant(QString()));
    EXPECT_FALSE(engine.routingTable);

    storeNetwork("directToServer", Variant(true));
    storeNetwork("maxHops", Variant(qint32(9)));
    EXPECT_TRUE(engine.directToServer);
    EXPECT_EQ(engine.maxHopCount, 9);
    storeNetwork("directToServer", Variant(false));
    EXPECT_FALSE(engine.directToServer);
}

TEST_F(AppPrefsTest, BonjourAndUdpFollowTheirSettingsAtOnce) {
    app& program = start();
    TQserver& side = *program.server();
    ASSERT_TRUE(side.useUDP());
    ASSERT_FALSE(side.useBonjour());
    // These two stores repeat the values in force. The empty event list shows that Bonjour was
    // neither started nor stopped by them.
    storeNetwork("useRendezvous", Variant(false));
    storeNetwork("useUDPscan", Variant(true));
    EXPECT_FALSE(side.bonjourHandler());
    EXPECT_TRUE(side.useUDP());
    EXPECT_TRUE(bonjour.events.isEmpty());

    // Turned on, Bonjour starts without waiting for a scan.
    storeNetwork("useRendezvous", Variant(true));
    EXPECT_TRUE(side.bonjourHandler());
    EXPECT_TRUE(bonjour.events.join(u'|').contains(QStringLiteral("register Ann")));
    storeNetwork("useRendezvous", Variant(false));
    EXPECT_FALSE(side.bonjourHandler());
    storeNetwork("useUDPscan", Variant(false));
    EXPECT_FALSE(side.useUDP());
}

TEST_F(AppPrefsTest, TheStartupStateWritesOrRemovesTheAutostartEntryOnly) {
    // The environment has to be changed before the program is made from it, so this test builds
    // and opens the program itself instead of calling start().
    appEnvironment made = environment();
    made.login = nullptr; // the user's own autostart folder, under the test's XDG_CONFIG_HOME
    program = std::make_unique<app>(made);
    program->Event_Open();
    const QString entry =
        QDir(home.path()).filePath(QStringLiteral("XDG_CONFIG_HOME/autostart/paxtell.desktop"));
    ASSERT_TRUE(QFile::exists(entry)); // the first start applied the default: launch

    const QString key = QStringLiteral("startupState");
    // The first flag decides about launching at login, so false removes the entry and true writes
    // it. The second is true in both stores, which makes the last check meaningful: the running
    // program must not go to the background because of it.
    program->prefs()->set(key, Variant(std::make_shared<startupItemsState>(false, true)));
    EXPECT_FALSE(QFile::exists(entry));
    program->prefs()->set(key, Variant(std::make_shared<startupItemsState>(true, true)));
    EXPECT_TRUE(fileBytes(entry).contains(made.applicationFile.toUtf8()));
    EXPECT_FALSE(program->inBackground()); // read at the next start, not now
}

// The program as Ann beside real peers on the same port: Bob on 127.0.0.2, available, and Carl on
// 127.0.0.3, whom Ann knows but holds unavailable.
class AppPrefsWithPeers : public AppPrefsTest {
protected:
    AppPrefsWithPeers() {
        // Stored before a test calls start(), so that the program comes up without encryption when
        // it talks to the two peers.
        VKnetworking(dataFolder()).setSave(QStringLiteral("useEncryption"), Variant(false));
    }
    // Needs the running program. The third argument says whether the user is available: Bob is on
    // both sides, while Carl and Ann hold each other as absent.
    void meet() {
        TQdestinationList& directory = *program->node()->destinationList();
        directory.addTCPIP(QStringLiteral("Bob"), QStringLiteral("127.0.0.2"), true, {}, {}, {},
                           true);
        directory.addTCPIP(QStringLiteral("Carl"), QStringLiteral("127.0.0.3"), false, {}, {}, {},
                           true);
        // Carl holds Ann unavailable too, so that nothing of his reaches her before the test.
        for (RosterNode* peer : {&bob, &carl}) {
            peer->node->destinationList()->addTCPIP(
                QStringLiteral("Ann"), QStringLiteral("127.0.0.1"), peer == &bob, {}, {}, {}, true);
        }
    }
    // A connection still open when its node goes would be served by nobody.
    void TearDown() override {
        const auto quiet = [](TQnode& node, TQserver& side) {
            return node.sendQ()->isEmpty() && side.receiveQ()->isEmpty();
        };
        EXPECT_TRUE(eventually([&] {
            return quiet(*program->node(), *program->server()) && quiet(*bob.node, *bob.server) &&
                   quiet(*carl.node, *carl.server);
        }));
    }
    // Adding Carl again with the same address and available set to true updates his entry, which
    // lets the mail kept for him go out.
    void bringCarlOnline() {
        program->node()->destinationList()->addTCPIP(
            QStringLiteral("Carl"), QStringLiteral("127.0.0.3"), true, {}, {}, {}, true);
    }

    // Declared before the peers because members are destroyed in reverse order: the folder is
    // removed after the nodes that keep their files in it.
    QTemporaryDir peersFolder;
    RosterNode bob{QStringLiteral("Bob"), 2, port, peersFolder.filePath(QStringLiteral("bob"))};
    RosterNode carl{QStringLiteral("Carl"), 3, port, peersFolder.filePath(QStringLiteral("carl"))};
};

TEST_F(AppPrefsWithPeers, ARenameReachesEveryKnownPeerAndEveryLocalRecord) {
    app& program = start();
    meet();
    // The next steps plant the name Ann in each place the rename has to reach: the Bonjour
    // registration, the routing text, a list in Bob's entry and the key of a preference.
    storeNetwork("useRendezvous", Variant(true));
    storeNetwork("routing", Variant(QStringLiteral("Ann")));
    TQdestinationList& directory = *program.node()->destinationList();
    directory.changeData(QStringLiteral("Bob"), rosterKeys::noProxy, QStringLiteral("Zed;Ann"),
                         QString());
    const auto chosen = std::make_shared<notifyParams>(false, false, false, true, "Ping", 50);
    program.prefs()->set_(QStringLiteral("notifyStatusChangeAnn"), Variant(chosen));
    bonjour.events.clear();

    // This one store sets off the whole rename. The local records are checked right after it
    // without waiting, and just the peers need time.
    program.identityStore()->set(QStringLiteral("name"), Variant(QStringLiteral("Dora")));

    EXPECT_EQ(program.node()->myname(), "Dora");
    EXPECT_TRUE(directory.destination(QStringLiteral("Dora")));
    EXPECT_FALSE(directory.destination(QStringLiteral("Ann")));
    // The name is replaced as an item of the list, and its neighbour Zed stays as it was.
    EXPECT_EQ(directory.destination(QStringLiteral("Bob"))->getData(rosterKeys::noProxy),
              "Zed;Dora");
    // The name is part of this key, so the chosen notification has to move to a new key and leave
    // none behind under the old one.
    EXPECT_TRUE(program.prefs()->defined(QStringLiteral("notifyStatusChangeDora")));
    EXPECT_FALSE(program.prefs()->defined(QStringLiteral("notifyStatusChangeAnn")));
    ASSERT_TRUE(program.messenger()->routingTable);
    EXPECT_EQ(program.messenger()->routingTable->serialize(), "Dora");
    EXPECT_EQ(program.networking()->get(QStringLiteral("routing")).toText(), "Dora");
    EXPECT_TRUE(bonjour.events.join(u'|').contains(QStringLiteral("register Dora")));

    // Both halves count: a peer that added Dora but kept Ann would list the same user twice.
    EXPECT_TRUE(eventually([&] { return bob.entry("Dora") && !bob.entry("Ann"); }));
    // Carl was addressed although unavailable: the mail waits for him.
    EXPECT_TRUE(carl.entry("Ann"));
    bringCarlOnline();
    EXPECT_TRUE(eventually([&] { return carl.entry("Dora") && !carl.entry("Ann"); }));
}

// Carl, known but unavailable, keeps every mail addressed to him in the store.
TEST_F(AppPrefsTest, AnUnusableOrUnchangedNameSendsAndRenamesNothing) {
    app& program = start();
    TQdestinationList& directory = *program.node()->destinationList();
    directory.addTCPIP(QStringLiteral("Carl"), QStringLiteral("127.0.0.3"), false, {}, {}, {},
                       true);
    // Sends still queued from the start would otherwise be stored later and be counted against the
    // names tried below.
    runQueuedSends();
    const qsizetype stored = program.messenger()->messageStore().len();
    // The first five are unusable: an empty name and names with a carriage return, line feed, tab
    // or null character inside. The last is the name already in force.
    const QString names[] = {QString(),
                             QStringLiteral("Do\rra"),
                             QStringLiteral("Do\nra"),
                             QStringLiteral("Do\tra"),
                             QStringLiteral("Do") + QChar(0) + "ra",
                             QStringLiteral("Ann")};
    for (const QString& name : names) {
        program.identityStore()->set(QStringLiteral("name"), Variant(name));
        // A send stores its message from the event loop, so without this turn the count would look
        // unchanged even if mail had been made.
        runQueuedSends();
        EXPECT_EQ(program.node()->myname(), "Ann") << name.toStdString();
        // The name in force is never recorded as deleted by a rename to itself.
        EXPECT_TRUE(directory.destination(QStringLiteral("Ann"))) << name.toStdString();
        EXPECT_EQ(program.messenger()->messageStore().len(), stored) << name.toStdString();
    }
    // The node's own name is the one renamed, whatever the store held before.
    program.identityStore()->set(QStringLiteral("name"), Variant(QStringLiteral("Eve")));
    runQueuedSends();
    EXPECT_EQ(program.node()->myname(), "Eve");
    EXPECT_FALSE(directory.destination(QStringLiteral("Ann")));
    // A good name adds exactly one message, the mail waiting for Carl. This also proves that the
    // count above would have shown a wrong send.
    EXPECT_EQ(program.messenger()->messageStore().len(), stored + 1);
}

TEST_F(AppPrefsWithPeers, TheChoicesGoOutInTheListsOwnOrder) {
    app& program = start();
    meet();
    HVstatusList& choices = *program.statusList();
    // The list's order, separated by tabs, is put in place before the choices, because storing the
    // choices is what sends them out.
    choices.set_(QStringLiteral("_"), Variant(QStringLiteral("Vacation\tIn\tOut")));
    choices.set(HVstatusList::choicesKey, Variant(QStringLiteral("In;Out")));
    const auto own = program.node()->destinationList()->destination(QStringLiteral("Ann"));
    // The stored text was "In;Out", but the list's own order and content go out: Vacation comes
    // first, and semicolons replace the tabs.
    EXPECT_EQ(own->getData(QStringLiteral("c")), "Vacation;In;Out");
    EXPECT_TRUE(eventually([&] { return bob.roster("Ann", "c") == "Vacation;In;Out"; }));
}

} // namespace
} // namespace pax::testing

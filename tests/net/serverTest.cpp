/*
 * Runs the server against a factory that hands out its listener, UDP notifier, Bonjour handler and
 * restart starters and keeps a list of events. Tests start these parts, report an error or fire a
 * pending restart by hand, and then check the order of events, the delays and the log. Listeners
 * are real and use loopback ports, so failures to listen and accepted connections arrive through
 * the event loop and have to be waited for. Receiving connections sit in a queue that the server
 * can replace while they run. The last test covers the real restart timer alone.
 */
#include "net/NX5listener.h"
#include "net/TQconnQueue.h"
#include "net/TQrestarter.h"
#include "net/TQserver.h"
#include "tests/net/FakeNode.h"
#include "tests/net/NetLogCapture.h"
#include "tests/net/ServerFakes.h"
#include "tests/net/SocketFakes.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace pax {
namespace {

using testing::eventually;
using Bonjour = testing::FakeServerFactory::Bonjour;

// Counted in the log, where it tells the ten-second restarts from the sixty-second ones.
const QString kUDPrestart = QStringLiteral("restarting UDPnotifier in 10 seconds");

class ServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, so tests read the real one from the listener. The
    // two flags are the first wishes for UDP and Bonjour; a test turns off what it does not look
    // at.
    std::shared_ptr<TQserver> make(bool useUDP = true, bool useBonjour = true, qint32 port = 0) {
        return TQserver::create(port, node, useUDP, useBonjour, factory, context);
    }

    testing::NetLogCapture net;
    // Servers are locals of the tests, so they are gone before the fakes they were given.
    testing::FakeNode node;
    testing::FakeServerFactory factory;
    testing::FakeNetContext context;
};

TEST_F(ServerTest, AListenerErrorRestartsTheSameListenerAfterTheDelay) {
    // Occupies the port, so that the server's listener fails with a real error.
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const auto server = make(false, false, blocker.serverPort());
    EXPECT_EQ(server->getLocalIPaddress(), "");
    server->startListening();
    ASSERT_EQ(factory.listeners.size(), 1u);
    NX5listener* const listener = factory.listeners.back();
    EXPECT_EQ(server->listenerIP(), listener) << "the factory's listener";
    ASSERT_TRUE(eventually([&] { return !factory.starters.empty(); }));
    EXPECT_TRUE(net.has("TQserver", "listening error, restarting listener in 10 seconds..."));
    // Stands in for the timer: it notes the delay and the receiver, and restarts only when fire()
    // is called.
    testing::FakeRestarter& restarter = *factory.starters.front();
    EXPECT_EQ(restarter.delays, std::vector<int>{10000});
    EXPECT_EQ(restarter.receiver().get(), static_cast<starterClient*>(listener));

    // The port has to be free before the restart, or listening would fail again.
    blocker.close();
    restarter.fire();
    EXPECT_TRUE(listener->isListening());
    EXPECT_EQ(listener->serverPort(), server->port());
    EXPECT_EQ(server->getLocalIPaddress(), "127.0.0.1");

    // With the local address marked as bad, the same kind of error waits 60 seconds instead of 10.
    TQNsetBadLocalIP(true);
    server->listenerError(105, *listener);
    EXPECT_TRUE(net.has("TQserver", "listening error, restarting listener in 60 seconds..."));
    EXPECT_EQ(restarter.delays, (std::vector<int>{10000, 60000}));
    EXPECT_EQ(factory.starters.size(), 1u) << "one starter, reused";

    // The error code is the same as before, so only the identity of the listener can make the
    // server ignore it.
    const auto otherClient = std::make_shared<testing::RecordingListenerClient>();
    NX5listener other(otherClient, 0, context);
    server->listenerError(105, other);
    EXPECT_EQ(restarter.delays.size(), 2u) << "another listener's error is not ours";
}

TEST_F(ServerTest, UDPerrorsRestartTheNotifierUntilTheSixthCountedOne) {
    const auto server = make(true, false);
    server->startListening();
    ASSERT_NE(server->notifier(), nullptr);
    // Each error drops the notifier and raises the count, and the fired restart makes a new one.
    // Five rounds therefore leave six notifiers, the first included.
    for (int error = 1; error <= 5; ++error) {
        factory.notifiers.back()->reportError(1);
        EXPECT_EQ(server->notifier(), nullptr);
        EXPECT_EQ(server->errorCount(), error);
        factory.starters.front()->fire();
        ASSERT_NE(server->notifier(), nullptr);
    }
    EXPECT_EQ(net.text().count(kUDPrestart), 5);
    EXPECT_TRUE(net.has("TQServer", kUDPrestart));
    EXPECT_EQ(factory.notifiers.size(), 6u);

    // Remembered because the sixth error, unlike the five before it, neither drops the notifier
    // nor arms a restart.
    UDPnotifierService* const failed = server->notifier();
    factory.notifiers.back()->reportError(1);
    EXPECT_EQ(server->errorCount(), -1) << "the sixth gives up";
    EXPECT_EQ(server->notifier(), failed) << "the failed notifier stays";
    EXPECT_FALSE(factory.starters.front()->armed);
    EXPECT_EQ(net.text().count(kUDPrestart), 5);

    // Counting goes on from -1, so this error gives 0 and the restarts begin anew.
    factory.notifiers.back()->reportError(1);
    EXPECT_EQ(server->errorCount(), 0);
    EXPECT_TRUE(factory.starters.front()->armed) << "a later error restarts again";
    EXPECT_EQ(factory.starters.front()->delays.back(), 10000);

    factory.starters.front()->fire();
    // Without a usable local address an error still arms a restart, with the longer delay, but
    // leaves the count at 0, so a missing network does not use up the tries.
    TQNsetBadLocalIP(true);
    factory.notifiers.back()->reportError(1);
    EXPECT_EQ(server->errorCount(), 0) << "not counted without a usable address";
    EXPECT_EQ(factory.starters.front()->delays.back(), 60000);
    EXPECT_TRUE(net.has("TQServer", "restarting UDPnotifier in 60 seconds"));
    EXPECT_EQ(factory.starters.size(), 1u);
}

TEST_F(ServerTest, UseUDPChangesOnlyWhatDiffersAndAPendingRestartStillRuns) {
    const auto server = make(false, false);
    // UDP is off already, so setting the same wish must not make or close anything.
    server->setUseUDP(false);
    EXPECT_TRUE(factory.events.isEmpty());
    server->setUseUDP(true);
    EXPECT_EQ(factory.events, QStringList{"udp made"});
    server->setUseUDP(true);
    EXPECT_EQ(factory.events.size(), 1);

    factory.notifiers.back()->reportError(1);
    // The error has dropped the notifier already, so switching off adds no second "udp closed".
    server->setUseUDP(false);
    EXPECT_EQ(factory.events, (QStringList{"udp made", "udp closed"}));
    // Switching UDP off does not disarm the restart, so firing it makes a notifier although the
    // wish is still false.
    factory.starters.front()->fire();
    EXPECT_NE(server->notifier(), nullptr) << "the restart does not look at the wish again";
    EXPECT_FALSE(server->useUDP());
}

TEST_F(ServerTest, CloseSendsByeFirstThenStopsTheListenerTheNotifierAndBonjour) {
    const auto server = make(true, true);
    server->startListening();
    server->startBonjour(true);
    // Drops the events of starting, so the list below holds only what close() does, in its order.
    factory.events.clear();
    server->close();
    // The bye goes out through the notifier, so it has to come before the notifier is closed.
    EXPECT_EQ(factory.events, (QStringList{"bye", "udp closed", "bonjour closed"}));
    EXPECT_FALSE(server->listenerIP()->isListening());
    EXPECT_EQ(server->notifier(), nullptr);
    EXPECT_EQ(server->bonjourHandler(), nullptr);

    factory.events.clear();
    server->close();
    EXPECT_TRUE(factory.events.isEmpty()) << "without a notifier no datagram goes out";
}

TEST_F(ServerTest, BonjourStartsAndStopsByTheWishAndTheSystemsAnswer) {
    auto server = make(false, false);
    server->startBonjour(true);
    EXPECT_EQ(server->bonjourHandler(), nullptr) << "not wanted";
    // With true the call respects the wish; with false it starts Bonjour whatever the wish is.
    server->startBonjour(false);
    ASSERT_NE(server->bonjourHandler(), nullptr);
    server->startBonjour(false);
    EXPECT_EQ(factory.events.count("bonjour made"), 1) << "one handler at a time";
    server->registerBonjour();
    EXPECT_FALSE(factory.events.contains("bonjour registered")) << "not wanted";
    server->stopListening();
    EXPECT_NE(server->bonjourHandler(), nullptr) << "stopping leaves an unwanted handler";

    factory.bonjour = Bonjour::Unavailable;
    server = make(false, false);
    // The start inside this call finds Bonjour unavailable, but the wish is stored afterwards and
    // overwrites that answer with true.
    server->setUseBonjour(true);
    EXPECT_EQ(server->bonjourHandler(), nullptr);
    EXPECT_TRUE(server->useBonjour()) << "the wish is stored after the start";
    server->setUseBonjour(false);
    server->setUseBonjour(true);
    // Now the wish is stored before the start, so the unavailable answer comes last and turns it
    // off.
    server->startBonjour(true);
    EXPECT_FALSE(server->useBonjour()) << "found unavailable";

    factory.bonjour = Bonjour::NoBrowser;
    // A handler without a browser is kept, but the wish is turned off just as if Bonjour were
    // unavailable.
    server = make(false, true);
    server->startBonjour(true);
    EXPECT_NE(server->bonjourHandler(), nullptr) << "the handler stays without browsing";
    EXPECT_FALSE(server->useBonjour());

    factory.bonjour = Bonjour::Browsing;
    server = make(false, true);
    server->startBonjour(true);
    server->registerBonjour();
    EXPECT_TRUE(factory.events.endsWith("bonjour registered"));
}

TEST_F(ServerTest, NoBonjourIsSetOnceBonjourProvesMissingAndNeverReset) {
    const struct {
        const char* what;
        Bonjour bonjour;
        bool noBonjour;
    } cases[] = {
        {"browsing", Bonjour::Browsing, false},
        {"no browser made", Bonjour::NoBrowser, true},
        {"reported unavailable", Bonjour::Unavailable, true},
    };
    for (const auto& c : cases) {
        factory.bonjour = c.bonjour;
        const auto server = make(false, true);
        EXPECT_FALSE(server->noBonjour()) << c.what << ": false when made";
        server->startBonjour(true);
        EXPECT_EQ(server->noBonjour(), c.noBonjour) << c.what;
        EXPECT_EQ(server->useBonjour(), !c.noBonjour) << c.what << ": Bonjour stopped";

        // Bonjour would work from here on, and a full stop, wish and start follow, yet the flag
        // keeps its first finding. The next round gets false again only because it makes a new
        // server.
        factory.bonjour = Bonjour::Browsing;
        server->stopBonjour();
        server->setUseBonjour(true);
        server->startBonjour(true);
        EXPECT_EQ(server->noBonjour(), c.noBonjour) << c.what << ": kept for the run";
    }
}

TEST_F(ServerTest, APortChangeKeepsTheListenerObject) {
    const auto server = make(false, false);
    server->startListening();
    ASSERT_EQ(factory.listeners.size(), 1u);
    NX5listener* const listener = factory.listeners.back();
    // Borrows a free port number from the system and gives it back before the listener needs it.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 port = probe.serverPort();
    probe.close();
    // The stored port is used by the next start, so the listener is stopped first and then listens
    // again as the same object.
    server->stopListening();
    server->storePort(port);
    server->startListening();
    EXPECT_EQ(server->listenerIP(), listener);
    EXPECT_EQ(factory.listeners.size(), 1u) << "made once, by the factory";
    EXPECT_TRUE(listener->isListening());
    EXPECT_EQ(listener->serverPort(), port);
}

TEST_F(ServerTest, EveryAcceptedConnectionIsInTheReceiveQueueUntilItsPeerCloses) {
    const auto server = make(false, false);
    server->startListening();
    // Kept here because stopReceives() gives the server a new queue, while the running connection
    // stays in this one.
    const auto firstQueue = server->receiveQ();
    QTcpSocket peer;
    peer.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")),
                       factory.listeners.back()->serverPort());
    ASSERT_TRUE(eventually([&] { return firstQueue->count() == 1; }));

    server->stopReceives();
    EXPECT_NE(server->receiveQ(), firstQueue);
    EXPECT_EQ(firstQueue->count(), 1) << "running connections are not touched";
    // The connection has to leave the queue that took it in; the server's new queue never held it.
    peer.disconnectFromHost();
    ASSERT_TRUE(eventually([&] { return firstQueue->isEmpty(); }));
    EXPECT_TRUE(server->receiveQ()->isEmpty());
}

// Peers half-way through their messages when the listening side closes or goes, one of them
// in a queue that stopReceives replaced: their connections end then, and the rest of what they
// send never reaches the node.
TEST_F(ServerTest, ClosingOrEndingTheServerEndsTheConnectionsItServes) {
    // A second node as the sender, so that the message is addressed to the server's node and does
    // not come from it.
    testing::FakeNode ben;
    ben.name = QStringLiteral("Ben");
    TQmessage message(QStringLiteral("msg"), ben, QStringLiteral("Ann"));
    message.set(QStringLiteral("text"), QString(4000, u'x')); // the header lies in the first half
    QByteArray wire;
    for (const TQmessageItem& item : message.buildEncodedMessage(QString(), false)) {
        wire += item.text;
    }
    const qsizetype half = wire.size() / 2;
    // Both take the pointer by reference, so the second one drops the test's own hold and the
    // server is destroyed on the spot.
    const std::pair<const char*, std::function<void(std::shared_ptr<TQserver>&)>> endings[] = {
        {"closed", [](std::shared_ptr<TQserver>& server) { server->close(); }},
        {"gone", [](std::shared_ptr<TQserver>& server) { server.reset(); }},
    };
    for (const auto& [ending, end] : endings) {
        SCOPED_TRACE(ending);
        auto server = make(false, false);
        server->startListening();
        const quint16 port = factory.listeners.back()->serverPort();
        const auto oldQueue = server->receiveQ();
        QTcpSocket older, newer;
        older.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        // The first peer has to be accepted before stopReceives(), or it would land in the new
        // queue and both connections would share one.
        ASSERT_TRUE(eventually([&] { return oldQueue->count() == 1; }));
        server->stopReceives();
        const auto newQueue = server->receiveQ();
        newer.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        ASSERT_TRUE(eventually([&] { return newQueue->count() == 1; }));
        // True once both connections have read their header. Each queue holds one connection, so
        // index 0 is enough.
        const auto served = [&] {
            for (const auto& queue : {oldQueue, newQueue}) {
                if (!std::static_pointer_cast<TQreceiveConn>(queue->connections()[0])
                         ->hasHeader()) {
                    return false;
                }
            }
            return true;
        };
        for (QTcpSocket* peer : {&older, &newer}) {
            peer->write(wire.first(half));
        }
        // Without this wait the server could end before the first halves were read, and the test
        // would not meet connections in the middle of a message.
        ASSERT_TRUE(eventually(served));

        end(server);
        // Checked without running the event loop: the queues must be empty as soon as the server
        // has ended.
        EXPECT_TRUE(oldQueue->isEmpty());
        EXPECT_TRUE(newQueue->isEmpty());
        // The peers do not know of the end yet and send the rest; with it the messages would be
        // complete if anything still read them.
        for (QTcpSocket* peer : {&older, &newer}) {
            peer->write(wire.sliced(half));
        }
        EXPECT_TRUE(eventually([&] {
            return older.state() == QAbstractSocket::UnconnectedState &&
                   newer.state() == QAbstractSocket::UnconnectedState;
        }));
        EXPECT_TRUE(node.handled.empty()) << "nothing reached the node after its server";
    }
}

TEST(TQtimerRestarter, CallsTheReceiverGivenLastOnceOnTheEventLoop) {
    struct Counter : starterClient {
        void starterGo() override { ++calls; }
        int calls = 0;
    };
    const auto first = std::make_shared<Counter>();
    const auto second = std::make_shared<Counter>();
    TQtimerRestarter restarter;
    restarter.start(1, first);
    // Replaces the start before it, so the first receiver must never be called.
    restarter.start(1, second);
    // Even with a delay of 1 ms the call must not come from inside start().
    EXPECT_EQ(second->calls, 0);
    ASSERT_TRUE(eventually([&] { return second->calls == 1; }));
    // Much longer than both delays, so a leftover call to the first receiver or a repeat to the
    // second would show.
    QTest::qWait(20);
    EXPECT_EQ(first->calls, 0);
    EXPECT_EQ(second->calls, 1);
}

} // namespace
} // namespace pax

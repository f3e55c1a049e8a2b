#include "net/NX5listener.h"
#include "net/TQconnQueue.h"
#include "net/TQsenderClient.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/NetLogCapture.h"
#include "tests/net/SocketFakes.h"
#include "tests/support/sanitizedBuild.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <map>
#include <memory>
#include <vector>

namespace pax {
namespace {

using testing::eventually;

// Times every send from its start to its result.
class TimingSenderClient : public TQsenderClient {
public:
    void TQsenderClientStarting(TQsendConn&, const QString& id, const QString&) override {
        m_started[id].start();
    }
    // Expects the start of the same id to have come first: m_started[id] would otherwise make a
    // timer that was never started, and its elapsed time means nothing.
    void TQsenderClientFinished(TQsendConn*, const QString& id, const QString&,
                                const QString& error) override {
        errors[id] = error;
        milliseconds[id] = m_started[id].elapsed();
    }

    // One entry for each finished id, so its size tells how many sends have ended; an empty text
    // is a success.
    std::map<QString, QString> errors;
    std::map<QString, qint64> milliseconds;

private:
    std::map<QString, QElapsedTimer> m_started;
};

// Raw peers that connect to Bob from their own loopback addresses and misbehave.
class HostilePeers {
public:
    HostilePeers(quint16 port, QByteArray drip) : m_port(port), m_drip(std::move(drip)) {
        QObject::connect(&m_dripTimer, &QTimer::timeout, [this] { dripAll(); });
    }
    // QObject::disconnect() cuts the signal handlers, not the network link. Deleting a connected
    // socket emits disconnected, and the handler would then count it and reconnect, changing
    // m_sockets in the middle of this loop. Sockets that have already deleted themselves show up
    // as null.
    ~HostilePeers() {
        for (const QPointer<QTcpSocket>& socket : m_sockets) {
            if (socket) {
                socket->disconnect();
                delete socket.data();
            }
        }
    }
    // The handlers hold this and the destructor deletes the sockets, so the object may be neither
    // copied nor moved.
    HostilePeers(const HostilePeers&) = delete;
    HostilePeers& operator=(const HostilePeers&) = delete;

    // A peer that reconnects whenever it is closed, so its pressure never ends.
    void addPersistent(const QString& from) { connectFrom(from, true); }
    // A peer that connects once and is let go when the node closes it.
    void addOnce(const QString& from) { connectFrom(from, false); }
    // Every connected peer sends one byte at each period.
    void dripEvery(int milliseconds) { m_dripTimer.start(milliseconds); }

    // Counts disconnected signals. The peers never hang up themselves, and the destructor cuts the
    // signals before it deletes.
    int closedByTheNode = 0;

private:
    void connectFrom(const QString& from, bool persistent) {
        auto* socket = new QTcpSocket;
        // Binding before connecting fixes the source address, which is what the listener counts
        // connections by; the system picks the port.
        socket->bind(QHostAddress(from));
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [=, this] {
            ++closedByTheNode;
            // The socket is still emitting its signal here, so it may only be deleted later, from
            // the event loop.
            socket->deleteLater();
            if (persistent) {
                connectFrom(from, true);
            }
        });
        socket->connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), m_port);
        // Sockets that are gone leave null pointers behind; sweeping them at each new connection
        // keeps the list from growing with every reconnect.
        std::erase_if(m_sockets, [](const QPointer<QTcpSocket>& gone) { return gone.isNull(); });
        m_sockets.emplace_back(socket);
    }

    void dripAll() {
        for (const QPointer<QTcpSocket>& socket : m_sockets) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                // Sends the first byte each time: "plat\r\n" yields 'p' again and again, so the
                // line never ends. An empty drip yields nothing.
                socket->write(m_drip.left(1));
            }
        }
    }

    quint16 m_port;
    QByteArray m_drip;
    QTimer m_dripTimer;
    std::vector<QPointer<QTcpSocket>> m_sockets;
};

// Bob listens on 127.0.0.2 with short deadlines; Ann on 127.0.0.1 behaves.
class SlotsTest : public ::testing::Test {
protected:
    // The port is picked before the nodes that take it, by the order in which the members are
    // declared. Both can use the same number because each binds its own address.
    SlotsTest()
        : port(testing::LoopbackNode::freePort()),
          ann(QStringLiteral("Ann"), QStringLiteral("127.0.0.1"), port),
          bob(QStringLiteral("Bob"), QStringLiteral("127.0.0.2"), port) {
        TQreceiveOptions options;
        options.headerDeadlineMilliseconds = 300;
        options.replyGraceMilliseconds = 50;
        bob.server->setReceiveOptions(options);
    }

    // Only starts the send; the result reaches the client later, under this id.
    void ping(const QString& id) {
        TQmessage message(QStringLiteral("ping"), ann.node, QString());
        message.set(QStringLiteral("id"), id);
        ann.send(message, QStringLiteral("127.0.0.2"), QStringLiteral("Bob"), client);
    }

    static QString address(int lastByte) { return QStringLiteral("127.0.0.%1").arg(lastByte); }

    testing::NetLogCapture net{5};
    quint16 port;
    testing::LoopbackNode ann;
    testing::LoopbackNode bob;
    std::shared_ptr<TimingSenderClient> client = std::make_shared<TimingSenderClient>();
};

TEST_F(SlotsTest, SlowSilentAndFloodingPeersDoNotShutAWellBehavedPeerOut) {
    HostilePeers hostile(port, "plat\r\n");
    // Forty peers from forty addresses, .10 to .29 and .40 to .59, so no address needs more than
    // one slot.
    for (int i = 0; i < 20; ++i) {
        hostile.addPersistent(address(10 + i)); // silent
        hostile.addPersistent(address(40 + i)); // slow: a byte now and then
    }
    // A byte every 100 ms means that a dripping peer is never quiet for as long as the 300 ms
    // header deadline.
    hostile.dripEvery(100);
    int attempts = 0;
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, [&] {
        // Twenty connections a tick from a single address reach 1000 after 50 ticks, 250 ms at the
        // earliest.
        for (int i = 0; i < 20 && attempts < 1000; ++i, ++attempts) {
            hostile.addOnce(address(5));
        }
    });
    flood.start(5);
    int pings = 0;
    QTimer pinger;
    QObject::connect(&pinger, &QTimer::timeout, [&] {
        // The pings are spread over about two seconds, so the later ones come when the flood may
        // be over but the persistent peers still reconnect.
        if (pings < 20) {
            ping(QStringLiteral("p%1").arg(++pings));
        }
    });
    pinger.start(100);

    // Waits for failed pings as well as successful ones; whether they succeeded is checked below.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return client->errors.size() == 20 && attempts == 1000; }, 120000));
    EXPECT_LE(bob.factory.listeners.back()->connectedCount(), NX5listener::maxConnected);
    EXPECT_GT(hostile.closedByTheNode, 100) << "the attack met the limits";
    EXPECT_TRUE(net.text().contains("ended to make room"));
    // The well-behaved peer is measured against the deadlines and the slot protection of an
    // uninstrumented build.
    if (!testing::sanitizedBuild) {
        for (const auto& [id, error] : client->errors) {
            EXPECT_EQ(error, "") << id.toStdString();
            EXPECT_LE(client->milliseconds[id], 2000) << id.toStdString();
        }
        EXPECT_FALSE(net.text().contains("connection from 127.0.0.1 ended to make room"));
    }
}

TEST_F(SlotsTest, OneAddressHoldsAtMostThreeSlotsAndTheRestWait) {
    HostilePeers hostile(port, QByteArray());
    for (int i = 0; i < 5; ++i) {
        hostile.addOnce(address(5));
    }
    NX5listener& listener = *bob.factory.listeners.back();
    // Two waiting means that all five have been seen, so the count of three that follows is not
    // just an early stage.
    ASSERT_TRUE(eventually([&] { return listener.waitingCount() == 2; }));
    EXPECT_EQ(listener.connectedCount(), 3);
    // Ann comes from another address, so the two that wait for .5 do not hold her up.
    ping(QStringLiteral("p1"));
    ASSERT_TRUE(eventually([&] { return client->errors.size() == 1; }));
    EXPECT_EQ(client->errors["p1"], "");
}

TEST_F(SlotsTest, APeerThatClosesItsSendingSideStillGetsItsReplyAndTheNodeCloses) {
    QTcpSocket peer;
    peer.bind(QHostAddress(address(3)));
    peer.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
    ASSERT_TRUE(peer.waitForConnected(5000));
    // Keys and values take turns, one to a line: plat and fromFlags have empty values, and a line
    // with a single dot ends the message.
    peer.write("plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom\r\nEve\r\ntype\r\nping\r\n.\r\n");
    ASSERT_TRUE(peer.waitForBytesWritten(5000));
    // Closes the sending half only, so the reply can still arrive. The bytes must have left Qt's
    // buffer first, since nothing can be sent after this.
    ASSERT_EQ(::shutdown(int(peer.socketDescriptor()), SHUT_WR), 0);
    QByteArray reply;
    QObject::connect(&peer, &QTcpSocket::readyRead, [&] { reply += peer.readAll(); });
    ASSERT_TRUE(eventually([&] { return peer.state() == QAbstractSocket::UnconnectedState; }))
        << "the node closes after its reply";
    // Takes whatever was still buffered when the connection closed.
    reply += peer.readAll();
    EXPECT_TRUE(reply.startsWith("+\r\nBob\r\n")) << reply.constData();
    EXPECT_TRUE(reply.endsWith("\r\n.\r\n"));
}

} // namespace
} // namespace pax

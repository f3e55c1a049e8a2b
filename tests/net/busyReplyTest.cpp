// A node that sheds a connection to keep within its limits says "busy", and a sender that meets
// it, or a connection closed before any reply, keeps the recipient available.

#include "net/busyReply.h"
#include "net/NX5listener.h"
#include "net/TQsenderClient.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/NetLogCapture.h"
#include "tests/net/SocketFakes.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace pax {
namespace {

using testing::eventually;

const QByteArray kPing =
    "plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom\r\nEve\r\ntype\r\nping\r\n.\r\n";

class ResultsByID : public TQsenderClient {
public:
    void TQsenderClientStarting(TQsendConn&, const QString&, const QString&) override {}
    void TQsenderClientFinished(TQsendConn*, const QString& id, const QString&,
                                const QString& error) override {
        errors[id] = error;
    }
    std::map<QString, QString> errors;
};

// Raw connections from one address that stay open and read whatever the node says.
class Listeners {
public:
    ~Listeners() {
        for (const QPointer<QTcpSocket>& socket : sockets) {
            delete socket.data();
        }
    }
    QTcpSocket& connect(const QString& from, quint16 port, const QByteArray& send = {}) {
        auto* socket = new QTcpSocket;
        socket->bind(QHostAddress(from));
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { heard[socket] += socket->readAll(); });
        if (!send.isEmpty()) {
            QObject::connect(socket, &QTcpSocket::connected, socket,
                             [socket, send] { socket->write(send); });
        }
        socket->connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
        sockets.emplace_back(socket);
        return *socket;
    }
    int toldBusy() const {
        int told = 0;
        for (const auto& [socket, bytes] : heard) {
            told += bytes == "- busy\r\n.\r\n" ? 1 : 0;
        }
        return told;
    }
    std::vector<QPointer<QTcpSocket>> sockets;
    std::map<QTcpSocket*, QByteArray> heard;
};

TEST(BusyReplyTest, TheSenderTellsABusyOrSheddingPeerFromOneThatIsGone) {
    testing::NetLogCapture net;
    const quint16 port = testing::LoopbackNode::freePort();
    testing::LoopbackNode ann(QStringLiteral("Ann"), QStringLiteral("127.0.0.1"), port);
    struct Peer {
        const char* what;
        QByteArray reply; // empty: closes after reading the message, without a reply
        bool listens;
        QString error;
        bool keptAvailable;
    };
    const std::vector<Peer> peers = {
        {"answers busy", "- busy\r\n.\r\n", true, TQNrefusalResult(TQNbusyReply()), true},
        {"closes before any reply", QByteArray(), true, TQNclosedBeforeReply(), true},
        {"is not there", QByteArray(), false, QStringLiteral("TCP/IP connection error: 103"),
         false},
    };
    const auto client = std::make_shared<ResultsByID>();
    for (std::size_t i = 0; i < peers.size(); ++i) {
        const Peer& peer = peers[i];
        SCOPED_TRACE(peer.what);
        const QString address = QStringLiteral("127.0.0.%1").arg(20 + i);
        QTcpServer server;
        if (peer.listens) {
            ASSERT_TRUE(server.listen(QHostAddress(address), port));
            QObject::connect(&server, &QTcpServer::newConnection, [&] {
                QTcpSocket* accepted = server.nextPendingConnection();
                QObject::connect(accepted, &QTcpSocket::readyRead, accepted, [&, accepted] {
                    if (accepted->readAll().endsWith(".\r\n")) {
                        accepted->write(peer.reply);
                        accepted->disconnectFromHost();
                    }
                });
            });
        }
        TQmessage message(QStringLiteral("msg"), ann.node, QString());
        const QString id = QStringLiteral("m%1").arg(i);
        message.set(QStringLiteral("id"), id);
        ann.send(message, address, QStringLiteral("Ben"), client);
        ASSERT_TRUE(eventually([&] { return client->errors.count(id) == 1; }));
        EXPECT_EQ(client->errors[id], peer.error);
        EXPECT_EQ(TQNisBusyResult(client->errors[id]), peer.keptAvailable);
        EXPECT_EQ(ann.directory.unavailable.contains(QStringLiteral("Ben")), !peer.keptAvailable);
        ann.directory.unavailable.clear();
    }
}

TEST(BusyReplyTest, AListeningSideUnderABurstAnswersBusyWhereItSheds) {
    testing::NetLogCapture net;
    const quint16 port = testing::LoopbackNode::freePort();
    testing::LoopbackNode bob(QStringLiteral("Bob"), QStringLiteral("127.0.0.2"), port);
    NX5listener& listener = *bob.factory.listeners.back();

    // Silent connections fill every slot; once they are past their protection, a waiting one
    // with its message (from an address holding a slot, so not one for short messages) makes the
    // node shed the oldest, which is told so.
    Listeners silent;
    for (int i = 0; i < int(NX5listener::maxConnected); ++i) {
        silent.connect(QStringLiteral("127.0.0.%1").arg(30 + i), port);
    }
    ASSERT_TRUE(eventually([&] { return listener.connectedCount() == NX5listener::maxConnected; }));
    QTest::qWait(200);
    Listeners sender;
    sender.connect(QStringLiteral("127.0.0.30"), port, kPing);
    ASSERT_TRUE(eventually([&] { return silent.toldBusy() >= 1; }));
    const QByteArray& answer = sender.heard[sender.sockets.front().data()];
    ASSERT_TRUE(eventually([&] { return answer.endsWith("\r\n.\r\n"); }));
    EXPECT_TRUE(answer.startsWith("+\r\nBob\r\n")) << "served once room was made";

    // One address with more connections waiting than a node keeps for it: the surplus is told.
    Listeners crowd;
    for (int i = 0; i < int(NX5listener::maxWaitingPerAddress) + 8; ++i) {
        crowd.connect(QStringLiteral("127.0.0.70"), port);
    }
    ASSERT_TRUE(eventually([&] { return crowd.toldBusy() >= 1; }));
}

} // namespace
} // namespace pax

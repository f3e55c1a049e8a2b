#include "tests/node/ListeningNode.h"
#include "net/TQmessage.h"
#include "net/TQreceiveConn.h"
#include "net/TQserver.h"
#include "node/nodeLayer.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/NodeFixture.h"

#include <QTcpSocket>
#include <QTemporaryDir>

namespace pax {
namespace {

using testing::eventually;

// Ann's whole node goes, its listening side first, while Ben is half-way through a message to
// it: Ben's connection ends with it, and what he sends afterwards reaches nothing of hers.
TEST(ListeningNode, GoesWhileAPeersMessageIsBeingServed) {
    testing::NetLogCapture net(6, initializeNodeLayer);
    QTemporaryDir folder;
    const quint16 port = testing::LoopbackNode::freePort();
    auto ann =
        std::make_unique<testing::ListeningNode>(QStringLiteral("Ann"), QStringLiteral("127.0.0.1"),
                                                 port, folder.filePath(QStringLiteral("ann")));
    testing::FakeNode ben;
    ben.name = QStringLiteral("Ben");
    TQmessage message(QStringLiteral("msg"), ben, QStringLiteral("Ann"));
    message.set(QStringLiteral("text"), QString(4000, u'x')); // the header lies in the first half
    QByteArray wire;
    for (const TQmessageItem& item : message.buildEncodedMessage(QString(), false)) {
        wire += item.text;
    }
    QTcpSocket peer;
    peer.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    peer.write(wire.first(wire.size() / 2));
    const auto queue = ann->server->receiveQ();
    ASSERT_TRUE(eventually([&] {
        return queue->count() == 1 &&
               std::static_pointer_cast<TQreceiveConn>(queue->connections()[0])->hasHeader();
    }));

    ann.reset();
    EXPECT_TRUE(queue->isEmpty());
    peer.write(wire.sliced(wire.size() / 2));
    EXPECT_TRUE(eventually([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
}

} // namespace
} // namespace pax

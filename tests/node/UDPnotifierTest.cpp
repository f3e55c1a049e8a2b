/*
 * Checks how a node announces itself by UDP and what it does with the datagrams of others. Most
 * tests pass bytes straight to handleData and then look at four results: the directory entry, the
 * log, the number of saves and the pings waiting in the send queue. Saves come later from the
 * event loop, so they are awaited, while entries and pings can be checked at once. The fake clock
 * moves only when a test advances it, which makes the time limits on pings repeatable.
 */
#include "node/UDPnotifier.h"
#include "net/TQconnQueue.h"
#include "net/TQsendConn.h"
#include "net/UDPnotifierClient.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/NodeFixture.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace pax {
namespace {

using testing::eventually;

class RecordingUDPclient : public UDPnotifierClient {
public:
    void UDPerror(qint32 code) override { codes.push_back(code); }
    std::vector<qint32> codes;
};

// Builds the wire form by hand: hello and Oli give "hello\r\nOli\r\n\r\n2.0.1\r\n\r\n". The first
// test compares this with what buildDataPacket returns, so the hand-made input of the other tests
// has the notifier's own format.
QByteArray datagram(const char* type, const QString& name) {
    return QByteArray(type) + "\r\n" + (name + QStringLiteral("\r\n\r\n2.0.1\r\n\r\n")).toUtf8();
}

// The notifier of Oli's node on 127.0.0.1 and a free port.
class UDPnotifierTest : public testing::NodeFixture {
protected:
    UDPnotifierTest() {
        make(testing::nodeParameters(QStringLiteral("Oli"), folder.path(), port));
        notifier = std::make_unique<UDPnotifier>(client, *node, context.machine, context.net);
    }
    ~UDPnotifierTest() override {
        // The notifier goes first, so it can queue no further ping once the queue has been
        // cleared.
        notifier.reset();
        node->clearSendQueue(0);
    }

    QStringList pings() const {
        QStringList found;
        for (const auto& connection : node->sendQ()->connections()) {
            const auto send = std::static_pointer_cast<TQsendConn>(connection);
            found.append(send->label() + u' ' + send->conn()->getAddress() + u'/' +
                         QString::number(send->batchID()));
        }
        return found;
    }

    const quint16 port = testing::LoopbackNode::freePort();
    std::shared_ptr<RecordingUDPclient> client = std::make_shared<RecordingUDPclient>();
    std::unique_ptr<UDPnotifier> notifier;
};

TEST_F(UDPnotifierTest, AHelloIsBroadcastFromTheBindAddressAndLogged) {
    QUdpSocket peer;
    // The notifier already holds this port, so the peer has to share it to be able to bind.
    ASSERT_TRUE(peer.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::ShareAddress));
    notifier->sendHello();
    ASSERT_TRUE(eventually([&] { return peer.hasPendingDatagrams(); }));
    const QNetworkDatagram received = peer.receiveDatagram();
    EXPECT_EQ(received.data(), datagram("hello", "Oli"));
    // The sender is the node's own bind address, although the datagram goes to the broadcast
    // address of the 127 network.
    EXPECT_EQ(received.senderAddress().toString(), "127.0.0.1");
    EXPECT_TRUE(net.has("UDPnotifer", "sending hello to  127.255.255.255"));
    EXPECT_EQ(notifier->buildDataPacket("bye"), datagram("bye", "Oli"));
}

TEST_F(UDPnotifierTest, DatagramsThatAreNoSightingOfAnotherUserChangeNothing) {
    const struct {
        const char* what;
        QByteArray data;
        const char* line; // "" for none
    } cases[] = {
        {"no CR LF", QByteArray("hello"), ""},
        {"own name", datagram("hello", "oli"), ""},
        {"other type", datagram("hi", "Ben"), ""},
        {"invalid packet", QByteArray("hello\r\nBen\r\n"), "invalid packet from 127.0.0.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = net.text();
        notifier->handleData(c.data, QStringLiteral("127.0.0.7"));
        // The log keeps growing over the cases, so its length before and after shows whether this
        // one wrote anything.
        EXPECT_EQ(net.text().size() - before.size() > 0, *c.line != 0) << net.text().toStdString();
        if (*c.line) {
            EXPECT_TRUE(net.has("UDPnotifer", c.line));
        }
    }
    // The one entry is Oli's own.
    EXPECT_EQ(directory().len(), 1);
    EXPECT_EQ(writer->writes, 0);
    EXPECT_TRUE(pings().isEmpty());
}

TEST_F(UDPnotifierTest, AHelloMergesSavesAndPingsAndAByeMakesTheUserUnavailable) {
    notifier->handleData(datagram("hello", "Ben"), QStringLiteral("127.0.0.7"));
    ASSERT_TRUE(entry("Ben"));
    EXPECT_TRUE(entry("Ben")->isAvailable());
    EXPECT_EQ(entry("Ben")->TCPIPdest().ipAddr(), "127.0.0.7");
    const QStringList queued = pings();
    ASSERT_EQ(queued.size(), 1);
    // The label is not known beforehand, so it is taken from the queued ping. The log line of the
    // hello must carry the same label, which ties the two together.
    const QString label = queued.front().section(u' ', 0, 0);
    EXPECT_EQ(queued.front(), label + " 127.0.0.7/0");
    EXPECT_TRUE(net.has(label + " UDPnotifer", "hello from Ben(127.0.0.7)"));
    // Saved from the event loop, once for all datagrams that came together.
    ASSERT_TRUE(eventually([&] { return writer->writes == 1; }));
    // Empties the queue so that the last check of this test proves that a bye queues no ping.
    node->clearSendQueue(0);

    notifier->handleData(datagram("bye", "Ben"), QStringLiteral("127.0.0.7"));
    // The entry changes within the call; only the save waits for the event loop.
    EXPECT_FALSE(entry("Ben")->isAvailable());
    ASSERT_TRUE(eventually([&] { return writer->writes == 2; }));
    EXPECT_TRUE(net.has("UDPnotifer", "bye from Ben(127.0.0.7)"));
    context.fakeClock.advanceSeconds(5);
    notifier->handleData(datagram("bye", "Ben"), QStringLiteral("127.0.0.7"));
    EXPECT_TRUE(eventually([&] { return writer->writes == 3; }))
        << "a repeated bye saves again (the user was seen again)";
    EXPECT_TRUE(pings().isEmpty());
}

// Anyone can send datagrams, with any name: a burst costs one save and one ping per address now
// and then, whatever it holds.
TEST_F(UDPnotifierTest, AFloodOfHellosFromOneAddressCostsOneSaveAndOnePingAtATime) {
    for (int i = 0; i < 200; ++i) {
        notifier->handleData(datagram("hello", QStringLiteral("Flood %1").arg(i)),
                             QStringLiteral("127.0.0.7"));
    }
    // 200 flood names and Oli's own entry: every name is merged, only the saves and pings are held
    // back.
    EXPECT_EQ(directory().len(), 201);
    EXPECT_EQ(pings().size(), 1);
    ASSERT_TRUE(eventually([&] { return writer->writes == 1; }));
    // Gives a second save, had one been queued, the chance to run before the count is checked
    // again.
    QCoreApplication::processEvents();
    EXPECT_EQ(writer->writes, 1);

    node->clearSendQueue(0); // the ping ended
    notifier->handleData(datagram("hello", QStringLiteral("Ben")), QStringLiteral("127.0.0.7"));
    // The queue is empty here, so what holds the ping back is the time since the last one to this
    // address, not a ping still waiting.
    EXPECT_TRUE(pings().isEmpty()) << "not again so soon";
    notifier->handleData(datagram("hello", QStringLiteral("Cal")), QStringLiteral("127.0.0.8"));
    EXPECT_EQ(pings().size(), 1) << "another address has its own";
    context.fakeClock.advanceSeconds(5);
    notifier->handleData(datagram("hello", QStringLiteral("Ben")), QStringLiteral("127.0.0.7"));
    EXPECT_EQ(pings().size(), 2);
}

TEST_F(UDPnotifierTest, ASightingFromAnotherAddressDoesNotMoveAnAvailableUser) {
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    // A bye counts only from the address where the user is known, so this one cannot sign Ben off.
    notifier->handleData(datagram("bye", "Ben"), QStringLiteral("127.0.0.9"));
    EXPECT_TRUE(entry("Ben")->isAvailable());

    notifier->handleData(datagram("hello", "Ben"), QStringLiteral("127.0.0.9"));
    EXPECT_EQ(entry("Ben")->TCPIPdest().ipAddr(), "127.0.0.2");
    ASSERT_EQ(pings().size(), 1) << "the new address is asked instead";
    EXPECT_TRUE(pings().front().endsWith(" 127.0.0.9/0"));
}

TEST_F(UDPnotifierTest, DatagramsThatArriveTogetherAreHandledInOrder) {
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress(QStringLiteral("127.0.0.7")), 0));
    for (const char* name : {"Ann", "Ben", "Cal"}) {
        peer.writeDatagram(datagram("bye", name), QHostAddress::LocalHost, port);
    }
    // Cal is sent last, so this entry shows that the whole series was handled. A bye from an
    // unknown user also creates an entry.
    ASSERT_TRUE(eventually([&] { return entry("Cal") != nullptr; }));
    const QString text = net.text();
    const qsizetype ann = text.indexOf("bye from Ann"), ben = text.indexOf("bye from Ben");
    // indexOf gives -1 for a missing line, so the chain holds only if all three lines exist and
    // stand in this order.
    EXPECT_TRUE(ann >= 0 && ann < ben && ben < text.indexOf("bye from Cal"));
}

TEST_F(UDPnotifierTest, ASocketErrorIsLoggedAndReportedFromTheEventLoop) {
    // A port another program holds alone cannot be bound by the notifier of a second node.
    const quint16 heldPort = testing::LoopbackNode::freePort();
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, heldPort, QAbstractSocket::DontShareAddress));
    QTemporaryDir otherFolder;
    TQnode other(testing::nodeParameters(QStringLiteral("Pat"), otherFolder.path(), heldPort),
                 &nodeClient, context);
    const auto errorLines = [&] { return net.text().count("\tUDPnotifer\terror: "); };
    const UDPnotifier reporting(client, other, context.machine, context.net);
    // The bind has failed by now, but the code arrives through the event loop, so a client is not
    // called while its notifier is still being built.
    EXPECT_TRUE(client->codes.empty()) << "never inside the construction";
    ASSERT_TRUE(eventually([&] { return client->codes.size() == 1; }));
    EXPECT_EQ(errorLines(), 1);

    // With an empty weak pointer there is nobody to tell: the error is still logged, as the second
    // line, and the first client's count stays at 1.
    const UDPnotifier alone(std::weak_ptr<UDPnotifierClient>(), other, context.machine,
                            context.net);
    ASSERT_TRUE(eventually([&] { return errorLines() == 2; }));
    EXPECT_EQ(client->codes.size(), 1u);
    other.close();
}

} // namespace
} // namespace pax

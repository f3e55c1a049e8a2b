/*
 * Sends messages over TCP between two loopback nodes in one process and checks both ends: the
 * result text the sender's client gets, and what the receiver handles and records. Most sends go
 * through sendAndWait, which returns once Ann's send queue is empty, so a test can look at Bob's
 * handled messages, the directories or the captured log straight afterwards. An empty result means
 * accepted, while "(none)" means that nothing was reported. Tests turn encryption on per node
 * between sends, so the order of those calls decides which refusal comes back.
 */
#include "net/TQconnQueue.h"
#include "net/busyReply.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/NetLogCapture.h"
#include "tests/net/RecordingSenderClient.h"
#include "tests/net/SocketFakes.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::eventually;

// Only the fixed start of a refusal; a test appends the receiver's reason, so the whole text is
// compared, as in kRefused + "unknown message type".
const QString kRefused =
    QStringLiteral("recipient did not accept the message and gave the error message: ");

// Ann on 127.0.0.1 and Bob on 127.0.0.2, both on the same port.
class TwoNodesTest : public ::testing::Test {
protected:
    TwoNodesTest()
        : port(testing::LoopbackNode::freePort()),
          ann(QStringLiteral("Ann"), QStringLiteral("127.0.0.1"), port),
          bob(QStringLiteral("Bob"), QStringLiteral("127.0.0.2"), port,
              folder.filePath(QStringLiteral("bob"))) {}

    std::shared_ptr<TQmessage> message(const QString& type = QStringLiteral("msg"),
                                       const QString& id = QStringLiteral("m1")) {
        // The sender is fixed to Ann's node, so a message from Bob has to be built by hand.
        auto made = std::make_shared<TQmessage>(type, ann.node, QStringLiteral("Bob"));
        // An empty id leaves the field out altogether instead of setting it to an empty value.
        if (!id.isEmpty()) {
            made->set(QStringLiteral("id"), id);
        }
        // The line break inside the text shows that CR LF survives the trip within a field.
        made->set(QStringLiteral("+n"), QStringLiteral("At the dentist\r\nback at 3 pm"));
        return made;
    }

    // Sends from Ann and waits for the connection to end; the result reported, or "(none)".
    QString sendAndWait(TQmessage& outgoing, const QString& toAddress = QStringLiteral("127.0.0.2"),
                        bool abortAtOnce = false) {
        const auto client = std::make_shared<testing::RecordingSenderClient>();
        const auto conn = ann.send(outgoing, toAddress, QStringLiteral("Bob"), client);
        // Aborts before the wait below begins, while the send is still in the queue's care.
        if (abortAtOnce) {
            conn->abort();
        }
        EXPECT_TRUE(eventually([&] { return ann.node.queue->isEmpty(); }));
        // No report is a valid outcome, two are not; the next line therefore tests for empty
        // before it takes the first.
        EXPECT_LE(client->finished.size(), 1u);
        return client->finished.empty() ? QStringLiteral("(none)") : client->finished.front().error;
    }

    // Members are built in this order and destroyed in reverse. Bob's folder is made from folder
    // and both nodes take port, so these must stay above the nodes; the nodes are then gone before
    // the temporary folder is removed.
    testing::NetLogCapture net;
    QTemporaryDir folder;
    quint16 port;
    testing::LoopbackNode ann;
    testing::LoopbackNode bob;
};

TEST_F(TwoNodesTest, APlainMessageIsAcceptedAndReportedOnce) {
    ASSERT_TRUE(ann.isListening() && bob.isListening());
    const auto outgoing = message();
    EXPECT_EQ(sendAndWait(*outgoing), "");
    // The log shows control bytes as escapes, hence the doubled backslashes: the reply is "+", CR
    // LF, ".", CR LF.
    EXPECT_TRUE(net.text().contains("reply from 127.0.0.2 : +\\x0d\\x0a.\\x0d\\x0a"));
    ASSERT_EQ(bob.node.handled.size(), 1u);
    EXPECT_EQ(bob.node.handled.front()->get("+n").toText(), "At the dentist\r\nback at 3 pm");
    ASSERT_EQ(bob.directory.sightings.size(), 1u);
    EXPECT_EQ(bob.directory.sightings.front().name, "Ann");
    EXPECT_EQ(bob.directory.sightings.front().address, "127.0.0.1");
    // Ann's empty queue says nothing about Bob's end of the connection, so that one is waited for
    // separately.
    ASSERT_TRUE(eventually([&] { return bob.server->receiveQ()->isEmpty(); }))
        << "the receiver's connection ends when the sender closes";
}

TEST_F(TwoNodesTest, AnEncryptedMessageWithABundleArrivesWhole) {
    ann.encryptWith(QStringLiteral("workgroup secret"));
    bob.encryptWith(QStringLiteral("workgroup secret"));
    const QString bundlePath = folder.filePath(QStringLiteral("outgoing"));
    QFile bundle(bundlePath);
    ASSERT_TRUE(bundle.open(QIODevice::WriteOnly));
    // 17 bytes repeated 20000 times make 340000. Each repeat holds CR LF, a dot and CR LF, the
    // same sequence that ends a reply, so the contents must not be cut at it.
    const QByteArray bytes = QByteArray("bundle bytes\r\n.\r\n").repeated(20000);
    bundle.write(bytes);
    // Closing flushes the buffered bytes; the message refers to the file by path only, so they
    // must be on disk before the send.
    bundle.close();
    const auto outgoing = message();
    outgoing->set(QStringLiteral("encs"), std::make_shared<fileRef>(bundlePath));

    EXPECT_EQ(sendAndWait(*outgoing), "");
    ASSERT_EQ(bob.node.handled.size(), 1u);
    const auto received = bob.node.handled.front()->get("encs").objectAs<fileRef>();
    ASSERT_NE(received, nullptr);
    QFile in(received->path());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), bytes);
    EXPECT_EQ(bob.directory.sightings.size(), 1u);
}

TEST_F(TwoNodesTest, RefusalsAndFailuresGiveTheirResultTexts) {
    QTcpServer closer; // accepts and closes at once, before any reply
    ASSERT_TRUE(closer.listen(QHostAddress(QStringLiteral("127.0.0.4")), port));
    QObject::connect(&closer, &QTcpServer::newConnection, [&closer] {
        // One signal may stand for several waiting connections, so the loop runs until
        // nextPendingConnection returns null.
        while (QTcpSocket* accepted = closer.nextPendingConnection()) {
            accepted->abort();
            accepted->deleteLater();
        }
    });
    auto weird = message(QStringLiteral("weird"));
    EXPECT_EQ(sendAndWait(*weird), kRefused + "unknown message type");
    EXPECT_EQ(sendAndWait(*message(), QStringLiteral("127.0.0.3")), "TCP/IP connection error: 103");
    EXPECT_EQ(sendAndWait(*message(), QStringLiteral("127.0.0.4")), TQNclosedBeforeReply());
    // Of the three sends so far only the failed connection marked Bob unavailable; the refusal and
    // the early close did not.
    EXPECT_EQ(ann.directory.unavailable, (QStringList{"Bob"})) << "the closer is there";
    EXPECT_EQ(sendAndWait(*message(), QStringLiteral("127.0.0.2"), true), "sending was aborted");
    // The same refused type as above, but without an id nothing is reported to the client.
    EXPECT_EQ(sendAndWait(*message(QStringLiteral("weird"), QString())), "(none)");

    bob.encryptWith(QStringLiteral("workgroup secret"));
    // Bob now encrypts and Ann does not yet, so her plain message is turned away; once both
    // encrypt with different secrets, the reason changes.
    EXPECT_EQ(sendAndWait(*message()), kRefused + "encryption required");
    ann.encryptWith(QStringLiteral("another secret"));
    EXPECT_EQ(sendAndWait(*message()), kRefused + "unable to decrypt test string");
    EXPECT_EQ(ann.directory.unavailable.size(), 1) << "refusals leave the peer available";
}

TEST_F(TwoNodesTest, APingsReplyRecordsThePeer) {
    bob.node.flags = QStringLiteral("s");
    const auto ping = std::make_shared<TQmessage>(QStringLiteral("ping"), ann.node, QString());
    // A ping reports no result to its client; its effect is the sighting that the reply leaves in
    // Ann's directory.
    EXPECT_EQ(sendAndWait(*ping), "(none)");
    ASSERT_EQ(ann.directory.sightings.size(), 1u);
    const auto& seen = ann.directory.sightings.front();
    EXPECT_EQ(seen.name, "Bob");
    EXPECT_EQ(seen.address, "127.0.0.2");
    EXPECT_EQ(seen.flags, "s");
    EXPECT_EQ(ann.directory.saves, 1);
}

TEST_F(TwoNodesTest, ANodeWithoutEncryptionTakesOnThePeersCrypterAndEncryptsItsOwnSends) {
    ann.encryptWith(QStringLiteral("workgroup secret"));
    EXPECT_EQ(sendAndWait(*message()), "");
    // Bob was given no secret, so his crypter can only come from taking in Ann's message.
    ASSERT_NE(bob.node.nodeCrypter, nullptr);

    auto back = std::make_shared<TQmessage>(QStringLiteral("msg"), bob.node, QStringLiteral("Ann"));
    back->set(QStringLiteral("id"), QStringLiteral("b1"));
    const auto client = std::make_shared<testing::RecordingSenderClient>();
    bob.send(*back, QStringLiteral("127.0.0.1"), QStringLiteral("Ann"), client);
    // Waits on the client, because sendAndWait watches Ann's queue and this message leaves from
    // Bob's.
    ASSERT_TRUE(eventually([&] { return client->finished.size() == 1; }));
    // An encrypting node answers a plain message with "encryption required", so an empty error
    // shows that Bob's send was encrypted.
    EXPECT_EQ(client->finished.front().error, "") << "Ann, who encrypts, took it";
}

} // namespace
} // namespace pax

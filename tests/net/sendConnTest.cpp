/*
 * Drives outgoing connections through a fake endpoint, with the tests playing the network by hand:
 * connect() opens the link, completeSend() finishes a pending write, deliver() brings reply bytes,
 * and close() or fail() ends it. What a connection sends is read back from the endpoint's list of
 * writes, and its result arrives at a recording client. The fake directory shows whether the
 * recipient was marked unavailable, and the node's queue shows whether the connection is still
 * held. Slot deadlines run in real time, while the watchdog is ticked by hand against a fake
 * clock.
 */
#include "core/stringUtilities.h"
#include "net/TQblockReader.h"
#include "net/TQconnQueue.h"
#include "net/TQencryptionHeader.h"
#include "net/TQsendConn.h"
#include "net/TQsendSlots.h"
#include "net/busyReply.h"
#include "tests/net/FakeEndpoint.h"
#include "tests/net/FakeNode.h"
#include "tests/net/NetLogCapture.h"
#include "tests/net/RecordingSenderClient.h"
#include "tests/net/SocketFakes.h"
#include "tests/support/FaultInjectingFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

// Ends in a space because the peer's own wording or a local reason is appended to it; a bare "-"
// reply leaves exactly this text as the result.
const QString kRefused =
    QStringLiteral("recipient did not accept the message and gave the error message: ");

// The test framework builds a new fixture for each test, but the rounds of a loop within one test
// share the fakes, so such loops clear the recorded results or look at the last one.
class SendConnTest : public ::testing::Test {
protected:
    SendConnTest() {
        node.directory = &directory;
        address.setName(QStringLiteral("Bob"));
    }

    std::shared_ptr<TQmessage> message(const QString& type = QStringLiteral("msg"),
                                       const QString& id = QStringLiteral("m1")) {
        auto made = std::make_shared<TQmessage>(type, node, QStringLiteral("Bob"), 1.7e9);
        // An empty id leaves the field unset, which makes the connection report neither a result
        // nor an unavailable recipient.
        if (!id.isEmpty()) {
            made->set(QStringLiteral("id"), id);
        }
        made->set(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
        return made;
    }

    // The endpoint is made during this call even when the send has to wait for a slot, so
    // address.last belongs to the new connection as soon as this returns.
    std::shared_ptr<TQsendConn> send(TQmessage& outgoing) {
        return TQsendConn::create(outgoing, address, QString(), node, nullptr, client);
    }

    // A file of the given size in the temporary folder.
    std::shared_ptr<fileRef> file(const QString& name, qint64 size) {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        QByteArray bytes(size, 'f');
        // A running alphabet makes a lost or shifted piece show up when bytes are compared: 128000
        // % 26 is 2, so the second piece of a large file starts with 'c', not 'a'.
        for (qint64 i = 0; i < size; ++i) {
            bytes[i] = char('a' + i % 26);
        }
        out.write(bytes);
        return std::make_shared<fileRef>(path);
    }

    // Needs a send before it, and after a second send it no longer means the first connection's
    // endpoint; a test that needs both keeps the earlier pointer itself.
    testing::FakeEndpoint& endpoint() { return *address.last; }

    // Sends outgoing with a 300000-byte bundle until its text and first file block are out.
    std::shared_ptr<TQsendConn> sendUpToTheFirstFileBlock(TQmessage& outgoing) {
        outgoing.set(QStringLiteral("encs"), file(QStringLiteral("big"), 300000));
        auto conn = send(outgoing);
        // The connect writes the text in front of the file, and completing that write brings out
        // the first 128000 bytes. The endpoint then holds two writes, the second still pending.
        endpoint().connect();
        endpoint().completeSend();
        return conn;
    }

    testing::NetLogCapture net;
    // Declared before the node that is given its address, so it is destroyed after the node.
    testing::FakeDirectory directory;
    testing::FakeNode node;
    testing::FakeAddress address;
    // The fixture holds the owning pointer, so a test can reset it and find out whether a
    // connection keeps the client alive.
    std::shared_ptr<testing::RecordingSenderClient> client =
        std::make_shared<testing::RecordingSenderClient>();
    QTemporaryDir folder;
};

TEST_F(SendConnTest, APlainMessageGoesOutAndItsAcceptanceIsReportedOnceAtTheClose) {
    const auto outgoing = message();
    const auto conn = send(*outgoing);
    ASSERT_EQ(client->starting.size(), 1u);
    EXPECT_EQ(client->starting.front().messageID, "m1");
    EXPECT_EQ(client->starting.front().destination, "Bob");
    EXPECT_EQ(endpoint().opens, 1);
    // The pair depends on the kind of message: 1024 and 64000 for this one, 2048 and 2048 for a
    // ping.
    EXPECT_EQ(address.sizes, std::make_pair(1024, 64000));
    EXPECT_TRUE(node.queue->contains(conn.get()));
    EXPECT_EQ(conn->label(), "17");
    EXPECT_EQ(conn->VKtype(), "ctrl");

    endpoint().connect();
    EXPECT_TRUE(net.has("17", "connected"));
    ASSERT_EQ(endpoint().writes.size(), 1);
    EXPECT_EQ(endpoint().writes.front(), outgoing->encodedMessage().front().text);
    ASSERT_NE(conn->watchdog(), nullptr);
    endpoint().completeSend();
    EXPECT_EQ(endpoint().writes.size(), 1) << "nothing is left to write";

    // The "+" line accepts the message and the line with a single dot marks the end of the reply,
    // on which the connection asks for the close.
    endpoint().deliver("+\r\n.\r\n");
    EXPECT_EQ(endpoint().closes, 1);
    EXPECT_TRUE(conn->isDone());
    EXPECT_TRUE(client->finished.empty()) << "the end comes with the close";
    EXPECT_TRUE(node.queue->contains(conn.get()));

    // Plays the disconnect that follows the close asked for above; it is what releases the
    // watchdog, the queue entry and the endpoint's link to the connection.
    endpoint().close();
    ASSERT_EQ(client->finished.size(), 1u);
    EXPECT_EQ(client->finished.front().error, "");
    EXPECT_EQ(client->finished.front().destination, "Bob");
    EXPECT_TRUE(node.queue->isEmpty());
    EXPECT_EQ(conn->watchdog(), nullptr);
    EXPECT_EQ(endpoint().client, nullptr) << "detached from its endpoint";
    EXPECT_TRUE(directory.unavailable.isEmpty());
    EXPECT_TRUE(net.has("17", "disconnected from 127.0.0.2"));

    // Late socket signals or an abort by the owner can still reach a connection that has ended, so
    // a disconnect, an error and an abort are all tried again.
    conn->endpointDisconnected(endpoint());
    conn->endpointError(endpoint(), 104);
    conn->abort();
    EXPECT_EQ(client->finished.size(), 1u) << "a connection that ended is never reported again";
}

TEST_F(SendConnTest, RepliesGiveTheirResultTexts) {
    struct Case {
        // Delivered one at a time, so that a line end or the end marker can be cut between two
        // reads.
        QList<QByteArray> pieces;
        QString result;
        QString logged; // the refusal text of the level-5 entry; "" for none
    };
    // The second case needs the pieces joined before the marker can be found. "OK" has neither
    // sign in front, so the whole raw reply, marker included, becomes the refusal text, and its
    // line ends appear in the log as \x0d and \x0a.
    const Case cases[] = {
        {{"+\r\n.\r\n"}, "", ""},
        {{"+\r", "\n.", "\r\n"}, "", ""},
        {{"- unknown message type\r\n.\r\n"},
         kRefused + "unknown message type",
         "unknown message type"},
        {{"OK\r\n.\r\n"}, kRefused + "OK\r\n.\r\n", "OK\\x0d\\x0a.\\x0d\\x0a"},
        {{"-\r\n.\r\n"}, kRefused, ""},
    };
    for (const Case& c : cases) {
        net.setLevel(6);
        SCOPED_TRACE(c.pieces.join().toStdString());
        client->finished.clear();
        const auto outgoing = message();
        const auto conn = send(*outgoing);
        endpoint().connect();
        for (const QByteArray& piece : c.pieces) {
            endpoint().deliver(piece);
            // Each piece is logged as it arrives, with its control characters escaped, rather than
            // once for the joined reply.
            EXPECT_TRUE(net.has("17 TQsendConn",
                                "reply from 127.0.0.2 : " +
                                    stringUtilities::escapeForLog(QString::fromUtf8(piece))));
        }
        endpoint().close();
        ASSERT_EQ(client->finished.size(), 1u);
        EXPECT_EQ(client->finished.front().error, c.result);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(net.has("17 TQsendConn", "Bad reply from 127.0.0.2 : " + c.logged));
        }
    }
}

TEST_F(SendConnTest, EndsWithoutACompleteReplyGiveConnectionFailures) {
    struct Case {
        const char* name;
        // Gets only the endpoint, so the abort case leaves it empty and the loop calls abort() on
        // the connection itself.
        std::function<void(testing::FakeEndpoint&)> end;
        QString result;
        bool unavailable;
    };
    // A "+" whose marker never came does not count as acceptance and marks Bob unavailable. Once
    // the marker is there the result stands, and a later error 104 is logged without changing it.
    const Case cases[] = {
        {"closed before the marker",
         [](testing::FakeEndpoint& e) {
             e.connect();
             e.deliver("+\r\n");
             e.close();
         },
         "unable to establish TCP/IP connection", true},
        // The peer is there: one that sheds load is tried again shortly, and stays available.
        {"closed before any reply",
         [](testing::FakeEndpoint& e) {
             e.connect();
             e.close();
         },
         TQNclosedBeforeReply(), false},
        {"unreachable", [](testing::FakeEndpoint& e) { e.fail(103); },
         "TCP/IP connection error: 103", true},
        {"error after the marker",
         [](testing::FakeEndpoint& e) {
             e.connect();
             e.deliver("+\r\n.\r\n");
             e.fail(104);
         },
         "", false},
        {"aborted while connecting", [](testing::FakeEndpoint&) {}, "sending was aborted", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->finished.clear();
        directory.unavailable.clear();
        const auto outgoing = message();
        const auto conn = send(*outgoing);
        c.end(endpoint());
        // The expected result doubles as the mark of the abort case. That endpoint was never
        // connected, so the abort hits a connection that is still being opened.
        if (c.result == "sending was aborted") {
            conn->abort();
            EXPECT_EQ(endpoint().aborts, 1);
            EXPECT_TRUE(net.has("17", "aborting connection to 127.0.0.2"));
        }
        ASSERT_EQ(client->finished.size(), 1u);
        EXPECT_EQ(client->finished.front().error, c.result);
        EXPECT_EQ(directory.unavailable, c.unavailable ? QStringList{"Bob"} : QStringList());
        EXPECT_TRUE(node.queue->isEmpty());
    }
    // The log gathers over all rounds, so entries left by earlier cases can be looked up after the
    // loop.
    EXPECT_TRUE(net.has("17", "host unreachable"));
    EXPECT_TRUE(net.has("17", "error: 104"));
}

TEST_F(SendConnTest, AMessageWithoutIdReportsNothingAndMarksNobody) {
    const auto outgoing = message(QStringLiteral("bye"), QString());
    const auto conn = send(*outgoing);
    EXPECT_EQ(conn->msgID(), "");
    // A close without a reply would give a message with an id a failure result. Here only the
    // queue entry goes.
    endpoint().close();
    EXPECT_TRUE(client->finished.empty());
    EXPECT_TRUE(directory.unavailable.isEmpty());
    EXPECT_TRUE(node.queue->isEmpty());
}

TEST_F(SendConnTest, TheSenderClientIsHeldWeaklyAndAGoneClientHearsNothing) {
    const auto outgoing = message();
    const auto conn = send(*outgoing);
    endpoint().connect();
    ASSERT_EQ(client->starting.size(), 1u);
    EXPECT_EQ(client->starting.front().connection, conn.get());
    // Expires on the reset only if nothing else, the running connection included, owns the client.
    const std::weak_ptr<testing::RecordingSenderClient> watched = client;
    client.reset();
    EXPECT_TRUE(watched.expired()) << "a queued connection does not keep its owner alive";
    // The exchange has to run to its end with nobody listening, or the connection would stay in
    // the queue.
    endpoint().deliver("+\r\n.\r\n");
    endpoint().close();
    EXPECT_TRUE(node.queue->isEmpty());

    // The same message can be sent again, and the recorded pointer shows that the new client hears
    // of the second connection and not of the first.
    client = std::make_shared<testing::RecordingSenderClient>();
    const auto second = send(*outgoing);
    endpoint().close();
    ASSERT_EQ(client->finished.size(), 1u);
    EXPECT_EQ(client->finished.front().connection, second.get());
}

TEST_F(SendConnTest, APingReplyRecordsThePeerFromItsHelloPacket) {
    // Has neither a recipient name nor an id, so what it learns goes to the directory and no
    // result goes to the client.
    const auto ping = std::make_shared<TQmessage>(QStringLiteral("ping"), node, QString(), 1.7e9);
    auto conn = send(*ping);
    EXPECT_TRUE(conn->isPing());
    EXPECT_EQ(address.sizes, std::make_pair(2048, 2048));
    endpoint().connect();
    // After the "+" line come name, platform, version and flags, one to a line. The empty platform
    // line has to be there, or "2.2" would be read as the platform.
    endpoint().deliver("+\r\nBob\r\n\r\n2.2\r\ns\r\n.\r\n");
    ASSERT_EQ(directory.sightings.size(), 1u);
    const auto& seen = directory.sightings.front();
    EXPECT_EQ(seen.name, "Bob");
    // The packet holds no address, so this one comes from the connection the reply arrived on.
    EXPECT_EQ(seen.address, "127.0.0.2");
    EXPECT_TRUE(seen.available);
    EXPECT_EQ(seen.platform, "");
    EXPECT_EQ(seen.version, "2.2");
    EXPECT_EQ(seen.flags, "s");
    EXPECT_TRUE(seen.touch);
    EXPECT_EQ(directory.saves, 1);
    endpoint().close();
    EXPECT_TRUE(client->finished.empty());

    // Same packet layout with an empty name line; the count of one below is still Bob's sighting
    // from the first ping.
    conn = send(*ping);
    endpoint().connect();
    endpoint().deliver("+\r\n\r\n\r\n2.2\r\n\r\n.\r\n");
    EXPECT_EQ(directory.sightings.size(), 1u) << "an empty name records nobody";
}

TEST_F(SendConnTest, APingReplyNeverMovesTheLocalUserNorAUserAvailableElsewhere) {
    // The fake endpoint answers from 127.0.0.2. Bob is held at another address and must stay
    // there, while Cal is held at the answering one and may be recorded again.
    directory.heldAt.insert(QStringLiteral("bob"), QStringLiteral("127.0.0.9"));
    directory.heldAt.insert(QStringLiteral("cal"), QStringLiteral("127.0.0.2"));
    const auto ping = std::make_shared<TQmessage>(QStringLiteral("ping"), node, QString(), 1.7e9);
    for (const char* name : {"ANN", "Bob", "Cal"}) {
        const auto conn = send(*ping);
        endpoint().connect();
        endpoint().deliver("+\r\n" + QByteArray(name) + "\r\n\r\n2.2\r\n\r\n.\r\n");
        endpoint().close();
    }
    ASSERT_EQ(directory.sightings.size(), 1u) << "only the user held at the reply's address";
    EXPECT_EQ(directory.sightings.front().name, "Cal");
}

TEST_F(SendConnTest, SendsWaitForASlotAndAMissedDeadlineFailsThemAsALostConnection) {
    // One send to an address and 64 in all; the two 50s are short deadlines, so both failures
    // below come soon in real time.
    node.slots->setLimits(TQsendLimits{1, 64, 50, 50});
    const auto first = message(QStringLiteral("msg"), QStringLiteral("m1"));
    const auto second = message(QStringLiteral("msg"), QStringLiteral("m2"));
    const auto silentHost = send(*first);
    // Kept because the next send makes address.last point to the second endpoint.
    const auto silentHostsEnd = address.last;
    const auto silentPeer = send(*second);
    const auto silentPeersEnd = address.last;
    EXPECT_EQ(silentHostsEnd->opens, 1);
    EXPECT_EQ(silentPeersEnd->opens, 0) << "one connection to an address at a time";
    EXPECT_FALSE(silentPeer->hasSlot());
    EXPECT_EQ(client->starting.size(), 1u) << "a send starts once it has its slot";

    // Nothing connects the first endpoint, so its deadline passes and gives error 103, the same
    // result as an unreachable host. Ending it frees the only slot for this address.
    ASSERT_TRUE(testing::eventually([&] { return client->finished.size() == 1; }));
    EXPECT_EQ(client->finished.front().messageID, "m1");
    EXPECT_EQ(client->finished.front().error, "TCP/IP connection error: 103");
    EXPECT_EQ(silentHostsEnd->aborts, 1);
    EXPECT_EQ(directory.unavailable, QStringList{"Bob"});

    EXPECT_EQ(silentPeersEnd->opens, 1) << "the waiting send has its turn, not a failure";
    // This peer connects and takes the whole message, so the deadline that passes now is the one
    // for the answer, and it gives 104 instead of 103.
    silentPeersEnd->connect();
    silentPeersEnd->completeSend(); // the whole message is out; no reply ever comes
    ASSERT_TRUE(testing::eventually([&] { return client->finished.size() == 2; }));
    EXPECT_EQ(client->finished.back().error, "TCP/IP connection error: 104");
    EXPECT_EQ(silentPeersEnd->aborts, 1);
    EXPECT_TRUE(net.has("17 TQsendConn", "no answer from 127.0.0.2 in time, giving up"));
    // A slot that was not given back would block later sends to the same address.
    EXPECT_EQ(node.slots->running(), 0);
    EXPECT_TRUE(node.queue->isEmpty());
}

TEST_F(SendConnTest, FilesGoOutInPiecesEachAfterThePreviousWriteCompleted) {
    const auto outgoing = message();
    outgoing->set(QStringLiteral("encs"), file(QStringLiteral("big"), 300000));
    // A field behind the file gives a third item, so the test also sees the change from file
    // pieces back to text.
    outgoing->set(QStringLiteral("after"), QStringLiteral("tail"));
    const auto conn = send(*outgoing);
    endpoint().connect();
    QList<qsizetype> sizes;
    // Goes on only while the last completion brought out a new write. Five writes are expected, so
    // the loop ends by itself after the fifth, and the cap of six stops a send that keeps writing.
    for (int step = 0; step < 6 && endpoint().writes.size() > sizes.size(); ++step) {
        sizes.append(endpoint().writes.back().size());
        endpoint().completeSend();
    }
    const auto& items = outgoing->encodedMessage();
    ASSERT_EQ(items.size(), 3);
    // The file's 300000 bytes go out as 128000 + 128000 + 44000, between the two texts.
    EXPECT_EQ(sizes, (QList<qsizetype>{items[0].text.size(), 128000, 128000, 44000,
                                       items[2].text.size()}));
    QFile sent(items[1].file->path());
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_EQ(endpoint().writes.mid(1, 3).join(), sent.readAll());
}

TEST_F(SendConnTest, ARefusalBeforeTheWholeMessageIsOutStopsTheWriting) {
    const auto outgoing = message();
    const auto conn = sendUpToTheFirstFileBlock(*outgoing);
    ASSERT_EQ(endpoint().writes.size(), 2);
    endpoint().deliver("- bad cryptformat\r\n.\r\n");
    // Without the refusal this completion would bring out the next 128000 bytes of the file.
    endpoint().completeSend();
    EXPECT_EQ(endpoint().writes.size(), 2);
    endpoint().close();
    ASSERT_EQ(client->finished.size(), 1u);
    EXPECT_EQ(client->finished.front().error, kRefused + "bad cryptformat");
}

TEST_F(SendConnTest, MissingOrEmptyFilesAreSkippedAndLongTextsSplit) {
    const auto outgoing = message();
    outgoing->set(QStringLiteral("encs"), file(QStringLiteral("empty"), 0));
    // Longer than one write of 128000 bytes, so it has to go out in two.
    outgoing->set(QStringLiteral("long"), QString(130000, u'x'));
    const auto conn = send(*outgoing);
    const auto& items = outgoing->encodedMessage();
    ASSERT_EQ(items.size(), 3);
    endpoint().connect();
    ASSERT_EQ(endpoint().writes.size(), 1);
    endpoint().completeSend();
    // An empty file gives no write whose completion could move the send on, so the step has to go
    // straight to the next item.
    ASSERT_EQ(endpoint().writes.size(), 2) << "the empty file is skipped in the same step";
    EXPECT_EQ(endpoint().writes[1].size(), 128000);
    endpoint().completeSend();
    ASSERT_EQ(endpoint().writes.size(), 3);
    EXPECT_EQ(endpoint().writes[1] + endpoint().writes[2], items[2].text);

    // Now the path leads to no file at all, and the second send has to pass it in the same way and
    // go on to the long text.
    QFile::remove(items[1].file->path());
    const auto again = send(*outgoing);
    endpoint().connect();
    endpoint().completeSend();
    EXPECT_EQ(endpoint().writes.size(), 2) << "a missing file is skipped too";
}

TEST_F(SendConnTest, AFileThatGrewOrShrankSinceTheEncodingEndsTheSendWithAnError) {
    // One size above, one below and zero, against 1000 bytes when the send was made. A file
    // emptied later fails the send, although one that was empty from the start is skipped.
    for (const qint64 newSize : {qint64(1010), qint64(500), qint64(0)}) {
        const auto outgoing = message();
        const auto bundle = file(QStringLiteral("changing"), 1000);
        outgoing->set(QStringLiteral("encs"), bundle);
        const auto conn = send(*outgoing);
        // Resized after the send was made and before the connect, so the text still goes out and
        // the difference is met only when the file's turn comes.
        ASSERT_TRUE(QFile::resize(bundle->path(), newSize));
        endpoint().connect();
        for (int step = 0; step < 4 && conn->isQueued(); ++step) {
            endpoint().completeSend();
        }
        EXPECT_FALSE(conn->isQueued()) << newSize;
        EXPECT_EQ(endpoint().aborts, 1) << newSize;
        EXPECT_EQ(endpoint().written(), outgoing->encodedMessage().front().text)
            << "not a byte of the file, and nothing after it: " << newSize;
        // Results are not cleared between rounds, so the newest one is checked here and the total
        // of three after the loop.
        ASSERT_FALSE(client->finished.empty());
        EXPECT_EQ(client->finished.back().error, "attachment changed before it was sent");
    }
    EXPECT_EQ(client->finished.size(), 3u);
}

TEST_F(SendConnTest, AFileWhoseReadFailsEndsTheSendWithAnErrorAtOnce) {
    auto disk = std::make_shared<FaultInjectingFiles>();
    // Lets the first block through and makes the read of the second one fail.
    disk->readFailsAfter = 128000;
    node.fileSystem = disk;
    const auto outgoing = message();
    const auto conn = sendUpToTheFirstFileBlock(*outgoing);
    ASSERT_EQ(endpoint().writes.size(), 2);
    // Asks for the second block. With no write pending after the failed read, no completion would
    // follow, so the connection has to end itself here.
    endpoint().completeSend();
    EXPECT_FALSE(conn->isQueued()) << "no stall until the watchdog";
    EXPECT_EQ(endpoint().aborts, 1);
    EXPECT_EQ(endpoint().writes.size(), 2);
    ASSERT_EQ(client->finished.size(), 1u);
    EXPECT_EQ(client->finished.front().error, "unable to read attachment");
}

TEST_F(SendConnTest, WithACrypterTheHeaderComesFirstAndEveryPieceIsItsOwnBlock) {
    node.nodeCrypter = std::make_shared<TQencryption>();
    const auto outgoing = message();
    outgoing->set(QStringLiteral("encs"), file(QStringLiteral("f"), 200000));
    const auto conn = send(*outgoing);
    endpoint().connect();
    // A fixed number of steps, because an encrypted piece can take more than one write.
    for (int step = 0; step < 8; ++step) {
        endpoint().completeSend();
    }
    const QList<QByteArray>& writes = endpoint().writes;
    ASSERT_GE(writes.size(), 2);
    const auto header = TQencryptionHeader::parse(writes.front());
    ASSERT_EQ(header.state, TQencryptionHeader::Parsed::State::Complete);
    EXPECT_EQ(header.length, writes.front().size()) << "the header is one write of its own";

    // Blocks: text, file piece of 128000 (split at the endpoint's space), file rest, text.
    TQblockReader reader(node.nodeCrypter);
    // Write borders are not block borders, so the writes after the header are joined and the
    // reader finds the blocks again.
    reader.append(writes.mid(1).join());
    QList<QByteArray> blocks;
    QByteArray block;
    while (reader.next(block) == TQblockReader::Result::Block) {
        blocks.append(block);
    }
    const auto& items = outgoing->encodedMessage();
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks[0], items[0].text);
    EXPECT_EQ(blocks[1].size(), 128000);
    EXPECT_EQ(blocks[2].size(), 72000);
    EXPECT_EQ(blocks[3], items[2].text);
    // The header is writes[0] and the text writes[1], so this is the start of the first file
    // piece. Encryption makes the block longer than 128000 bytes, and what does not fit follows in
    // the next write.
    EXPECT_EQ(writes[2].size(), 128000) << "an encrypted full piece is split to fit";
}

TEST_F(SendConnTest, TheWatchdogAbortsAStalledSendOnceAfterMoreThan7200Ticks) {
    struct Case {
        const char* name;
        qint64 progressAtSeconds; // -1: none
        qint64 abortAtSeconds;
    };
    // The limit is 120 s without progress, checked every 10 s, and it must be exceeded. With
    // progress at 60 s the check at 180 s finds exactly 120 and waits, and the one at 190 s
    // aborts. With progress at 5 s the check at 120 s finds 115 and the one at 130 s finds 125.
    const Case cases[] = {{"no progress after the connect", -1, 130},
                          {"progress at 60 s", 60, 190},
                          {"progress at 5 s", 5, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->finished.clear();
        const auto outgoing = message();
        const auto conn = send(*outgoing);
        endpoint().connect();
        // Turns null when the timer is deleted, so it tells a stopped timer from a deleted one.
        QPointer<sendProgressTimer> watchdog = conn->watchdog();
        ASSERT_TRUE(watchdog && watchdog->isWatching());
        EXPECT_EQ(watchdog->interval(), 10000);
        qint64 abortedAt = -1;
        // The fake clock moves in steps of 5 s and the tick is called by hand every 10 s, matching
        // the interval of 10000 ms.
        for (qint64 seconds = 0; seconds < 400 && abortedAt < 0;) {
            node.fakeClock.advanceSeconds(5);
            seconds += 5;
            if (seconds == c.progressAtSeconds) {
                conn->endpointSendProgress(100, 0);
            }
            if (seconds % 10 == 0) {
                watchdog->Event_Action();
                if (!client->finished.empty()) {
                    abortedAt = seconds;
                }
            }
        }
        EXPECT_EQ(abortedAt, c.abortAtSeconds);
        ASSERT_EQ(client->finished.size(), 1u);
        EXPECT_EQ(client->finished.front().error, "sending was aborted");
        ASSERT_TRUE(watchdog) << "released from the event loop, never inside its own tick";
        EXPECT_FALSE(watchdog->isWatching());
        // A further tick on the stopped timer, far past the limit, must not abort again.
        node.fakeClock.advanceSeconds(1000);
        watchdog->Event_Action();
        EXPECT_EQ(endpoint().aborts, 1) << "aborted once";
    }
}

TEST_F(SendConnTest, AReplyBeforeTheLimitReleasesTheWatchdog) {
    const auto outgoing = message();
    const auto conn = send(*outgoing);
    endpoint().connect();
    QPointer<sendProgressTimer> watchdog = conn->watchdog();
    endpoint().deliver("+\r\n.\r\n");
    endpoint().close();
    EXPECT_EQ(conn->watchdog(), nullptr);
    // The connection ended through the endpoint and not through a tick, so the timer can be
    // deleted directly, without waiting for the event loop.
    EXPECT_FALSE(watchdog) << "released at once, outside its own tick";
    node.fakeClock.advanceSeconds(1000);
    QCoreApplication::processEvents();
    ASSERT_EQ(client->finished.size(), 1u);
    EXPECT_EQ(client->finished.front().error, "");
    EXPECT_EQ(endpoint().aborts, 0);
}

TEST_F(SendConnTest, AReplyThatNeverEndsIsRefusedInsteadOfFillingMemory) {
    const auto outgoing = message();
    const auto conn = send(*outgoing);
    endpoint().connect();
    // One byte over the limit and without an end marker. The leading "+" does not help: an
    // unfinished reply of this length counts as a refusal, and the connection closes.
    endpoint().deliver("+" + QByteArray(TQsendConn::maxReply, 'x'));
    EXPECT_EQ(endpoint().closes, 1);
    endpoint().close();
    ASSERT_EQ(client->finished.size(), 1u);
    EXPECT_EQ(client->finished.front().error, kRefused + "reply too long");
}

} // namespace
} // namespace pax

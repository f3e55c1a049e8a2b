/*
 * Drives a TQreceiveConn with bytes through a fake endpoint and checks the reply, the messages
 * handed to the node, the sightings of senders and the bundle files left on disk. The fixture owns
 * one fake node, directory and connection queue; accept() puts a new connection on a new endpoint,
 * deliver() feeds it, and the outcome is read from peer->writes, node.handled and
 * directory.sightings. The records of the node and the directory pile up within a test, so loops
 * clear them where they count. Only the tests about deadlines and closing wait on the event loop.
 */
#include "core/SerializableStuff.h"
#include "core/betaStuff.h"
#include "net/TQconnQueue.h"
#include "net/TQencryptionHeader.h"
#include "net/TQreceiveConn.h"
#include "tests/net/FakeEndpoint.h"
#include "tests/net/FakeNode.h"
#include "tests/net/NetLogCapture.h"
#include "tests/net/SocketFakes.h"
#include "tests/support/FaultInjectingFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace pax {
namespace {

// The whole success reply: a line with "+", then the end line ".". A refusal starts with "- " and
// a reason instead.
const QByteArray kOK = "+\r\n.\r\n";

// The body of a "msg" message from Ann, built the way senders build it.
QByteArray body(const QByteArray& extraPairs = QByteArray()) {
    // The values from plat to date stand bare, while id and later text pairs start with the type
    // letter 's', so "sm1" is the text "m1"; an encs value has no letter. extraPairs must bring
    // its own keys and line ends. With no extraPairs the end line is the only ".\r\n" in the
    // result, which tests rely on when they replace it to leave a message open.
    return "plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\ns\r\nfrom\r\nAnn\r\ntype\r\nmsg\r\n"
           "date\r\n1700000000\r\nid\r\nsm1\r\n" +
           extraPairs + ".\r\n";
}

// The bytes of a connection encrypted with crypter, the body cut into blocks of blockSize.
QByteArray encrypted(const TQencryption& crypter, const QByteArray& plain, qsizetype blockSize) {
    // The header goes in front once, then each piece becomes a block of its own. mid() returns the
    // shorter rest at the end, so 12 bytes cut by 5 give blocks of 5, 5 and 2.
    QByteArray bytes = TQencryptionHeader::build(crypter);
    for (qsizetype at = 0; at < plain.size(); at += blockSize) {
        bytes += crypter.encryptForSend(plain.mid(at, blockSize));
    }
    return bytes;
}

QByteArray contentsOf(const QString& path) {
    QFile in(path);
    // The marker keeps a file that cannot be opened distinct from an empty one when contents are
    // compared.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

class ReceiveConnTest : public ::testing::Test {
protected:
    ReceiveConnTest() {
        node.name = QStringLiteral("Oli");
        node.directory = &directory;
        // Only a path is formed here, no folder is made; bundles() returns an empty list while the
        // folder does not exist.
        node.attachments = folder.filePath(QStringLiteral("attachments"));
        node.client = &nodeClient;
    }
    // Cuts the link between each connection and its endpoint, as a close does, for the tests
    // that stop half-way through a conversation.
    ~ReceiveConnTest() override {
        for (const auto& made : peers) {
            made->setClient(nullptr);
        }
    }

    // A receive connection on a fresh fake endpoint from 127.0.0.1.
    std::shared_ptr<TQreceiveConn> accept(TQreceiveOptions options = TQreceiveOptions()) {
        // Replaces peer, so checks after a second accept() see the newest connection only; peers
        // keeps the earlier endpoints for the destructor to unlink.
        peer = std::make_shared<testing::FakeEndpoint>();
        peer->address = QStringLiteral("127.0.0.1");
        peers.push_back(peer);
        return TQreceiveConn::create(peer, queue, node, random, options);
    }

    // Delivers bytes in pieces of the given size (0: whole).
    void deliver(const QByteArray& bytes, qsizetype piece = 0) {
        // Size 0 makes one call, even for empty bytes. A positive size goes on to the last piece
        // even after a refusal, so a check for exactly one write also shows that the rest brings
        // no second reply.
        if (piece <= 0) {
            peer->deliver(bytes);
            return;
        }
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            peer->deliver(bytes.mid(at, piece));
        }
    }

    QStringList bundles() const {
        // Hidden files are listed too, so a leftover under a dotted name would be counted.
        return QDir(node.attachments).entryList(QDir::Files | QDir::Hidden);
    }

    testing::NetLogCapture net;
    // directory and nodeClient are declared before node, which holds pointers to them: members are
    // destroyed in reverse order, so the pointers stay valid as long as node lives.
    testing::FakeDirectory directory;
    testing::FakeNodeClient nodeClient;
    testing::FakeNode node;
    std::shared_ptr<TQconnQueue> queue = std::make_shared<TQconnQueue>();
    randomGetter random{7};
    QTemporaryDir folder;
    std::shared_ptr<testing::FakeEndpoint> peer;
    std::vector<std::shared_ptr<testing::FakeEndpoint>> peers;
};

TEST_F(ReceiveConnTest, APlainMessageIsHandedOverRecordsItsSenderAndIsAnsweredAfterwards) {
    // Starts as true so that a handler that never runs fails the check as well.
    bool repliedBeforeHandling = true;
    node.receivers.insert(QStringLiteral("msg"), [this, &repliedBeforeHandling](TQmessage&) {
        repliedBeforeHandling = !peer->writes.isEmpty();
        return QString();
    });
    const auto conn = accept();
    EXPECT_TRUE(queue->contains(conn.get()));
    EXPECT_EQ(peer->client, conn);
    const qint32 label = conn->label().toInt();
    EXPECT_TRUE(label >= 0 && label <= 1000);

    // The backslash and the n arrive as two characters and become CR LF in the text. The bytes
    // behind the end line belong to no pair.
    deliver(body("text\r\nsHello\\nthere\r\n") + "trailing junk");
    EXPECT_FALSE(repliedBeforeHandling);
    EXPECT_EQ(peer->writes, QList<QByteArray>{kOK});
    EXPECT_TRUE(conn->isDone());
    ASSERT_EQ(node.handled.size(), 1u);
    const TQmessage& received = *node.handled.front();
    EXPECT_EQ(received.get("from").toText(), "Ann");
    EXPECT_EQ(received.get("text").toText(), "Hello\r\nthere");
    EXPECT_FALSE(received.defined("trailing junk"));
    ASSERT_EQ(directory.sightings.size(), 1u);
    const auto& seen = directory.sightings.front();
    EXPECT_EQ(seen.name, "Ann");
    EXPECT_EQ(seen.address, "127.0.0.1");
    EXPECT_EQ(seen.version, "2.1");
    EXPECT_EQ(seen.flags, "s");
    EXPECT_TRUE(seen.available && seen.touch);
    EXPECT_EQ(directory.saves, 1);

    peer->deliver("more");
    EXPECT_EQ(peer->incoming, "more") << "nothing is read after the reply";
    peer->close();
    EXPECT_TRUE(queue->isEmpty());
    EXPECT_TRUE(net.has("TQreceiveConn", "disconnected from 127.0.0.1"));
}

TEST_F(ReceiveConnTest, RepliesOfTheNode) {
    struct Case {
        QByteArray body;
        QByteArray reply;
    };
    // A ping is answered with "+", the node's four hello lines (the platform line is empty) and
    // the end line. The last two bodies show that a type alone is enough to get an answer; the
    // other header pairs may be absent.
    const Case cases[] = {
        {"plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom\r\nAnn\r\ntype\r\nping\r\n.\r\n",
         "+\r\nOli\r\n\r\n2.1\r\ns\r\n.\r\n"},
        {"plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom\r\nAnn\r\n.\r\n", "- no type!\r\n.\r\n"},
        {"type\r\nweird\r\n.\r\n", "- unknown message type\r\n.\r\n"},
        {"type\r\nbye\r\n.\r\n", kOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        accept();
        deliver(c.body);
        EXPECT_EQ(peer->writes, QList<QByteArray>{c.reply});
    }
}

// Whole or in pieces of any size, plain or encrypted: the same pairs, sender, bundle and reply.
TEST_F(ReceiveConnTest, PiecesOfAnySizeGiveTheSameResult) {
    // The bundle holds an end line of its own, which is plain content inside a counted value. Its
    // 21 bytes of text and 300 of 'b' give "encs.321", and the key "note" follows directly after
    // the last counted byte.
    const QByteArray bundle = QByteArray("raw\r\n.\r\nbundle bytes ") + QByteArray(300, 'b');
    const QByteArray plain =
        body("encs." + QByteArray::number(bundle.size()) + "\r\n" + bundle + "note\r\nsafter\r\n");
    const auto crypter = std::make_shared<TQencryption>();
    struct Way {
        QByteArray bytes;
        qsizetype piece;
    };
    // Small blocks in small pieces make the cuts fall inside block prefixes as well as inside keys
    // and line ends, so each state of the reader has to survive a pause.
    const Way ways[] = {{plain, 0},
                        {plain, 1},
                        {plain, 13},
                        {encrypted(*crypter, plain, 1000), 0},
                        {encrypted(*crypter, plain, 5), 1},
                        {encrypted(*crypter, plain, 64), 7}};
    node.nodeCrypter = crypter;
    QString expectedText;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.piece);
        node.handled.clear();
        directory.sightings.clear();
        node.fresh = std::make_shared<TQfreshMessages>(); // each way sends the message anew
        // A plain way must run without a crypter, since a node that has one refuses a plain "msg".
        // The leading '~' tells encrypted bytes from plain ones.
        node.nodeCrypter = way.bytes.startsWith('~') ? crypter : nullptr;
        const auto conn = accept();
        deliver(way.bytes, way.piece);
        EXPECT_EQ(peer->writes, QList<QByteArray>{kOK}) << "replies are in clear";
        EXPECT_EQ(conn->isEncrypted(), way.bytes.startsWith('~'));
        ASSERT_EQ(node.handled.size(), 1u);
        const TQmessage& received = *node.handled.front();
        EXPECT_EQ(received.order(), (QStringList{"plat", "vers", "fromFlags", "from", "type",
                                                 "date", "id", "encs", "note"}));
        EXPECT_EQ(received.get("note").toText(), "after");
        const auto file = received.get("encs").objectAs<fileRef>();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(contentsOf(file->path()), bundle);
        EXPECT_TRUE(file->path().startsWith(node.attachments));
        // Leaves read and write for the owner as the only permissions a stored bundle may have.
        const auto othersOrRun = QFile::ExeOwner | QFile::ExeUser | QFile::ReadGroup |
                                 QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                 QFile::WriteOther | QFile::ExeOther;
        EXPECT_FALSE(QFile::permissions(file->path()) & othersOrRun);
        ASSERT_EQ(directory.sightings.size(), 1u);
        EXPECT_EQ(directory.sightings.front().name, "Ann");
    }
}

TEST_F(ReceiveConnTest, ABundleSentAsALineIsUnescapedWhereverItIsCut) {
    // On the wire this is a\\b\nc\\\nd and a CR. Read from the left, a double backslash gives one
    // backslash and \n gives CR LF, so c\\\n is c, a backslash and a line break. The last CR
    // stands before the line's own CR LF, so a CR alone must not end the value. Pieces of 1 to 3
    // bytes cut inside these sequences.
    const QByteArray line = "a\\\\b\\nc\\\\\\nd\r";
    for (qsizetype piece : {0, 1, 2, 3}) {
        SCOPED_TRACE(piece);
        node.handled.clear();
        accept();
        deliver(body("encs\r\n" + line + "\r\n"), piece);
        ASSERT_EQ(node.handled.size(), 1u);
        const auto file = node.handled.front()->get("encs").objectAs<fileRef>();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(contentsOf(file->path()), "a\\b\r\nc\\\r\nd\r");
    }
}

TEST_F(ReceiveConnTest, TheBodysOddLines) {
    accept();
    // The three bytes of "note.3" are "sab": the type letter counts towards the length. The next
    // key, "ab.0", starts right behind them.
    deliver("plat\r\n\r\n\r\nvers.0\r\nfromFlags\r\n\r\nfrom\r\nAnn\r\ntype\r\nmsg\r\n"
            "date\r\n1700000000\r\nnote.3\r\nsabab.0\r\n.\r\n");
    ASSERT_EQ(node.handled.size(), 1u);
    const TQmessage& received = *node.handled.front();
    EXPECT_EQ(received.order(),
              (QStringList{"plat", "vers", "fromFlags", "from", "type", "date", "note", "ab"}))
        << "an empty key line is skipped";
    EXPECT_EQ(received.get("vers").toText(), "") << "a key line with length 0: an empty value";
    EXPECT_TRUE(received.defined("ab")) << "also for a key outside the header";
    EXPECT_EQ(received.get("ab").toText(), "");
    EXPECT_EQ(received.get("note").toText(), "ab") << "a counted value needs no line end";
    ASSERT_EQ(directory.sightings.size(), 1u);
    EXPECT_EQ(directory.sightings.front().version, "");

    accept();
    // A message without a from pair is still handed over and answered; only the record of its
    // sender is left out.
    deliver("plat\r\n\r\nvers\r\n2.1\r\ntype\r\nmsg\r\n.\r\n");
    EXPECT_EQ(node.handled.size(), 2u);
    EXPECT_EQ(directory.sightings.size(), 1u) << "three pairs record nobody";
    EXPECT_EQ(peer->writes, QList<QByteArray>{kOK});
}

TEST_F(ReceiveConnTest, EncryptionHandshakeAndFraming) {
    const auto own = std::make_shared<TQencryption>();
    // Uses the pass phrase held by nodeClient, so that the crypter the node obtains for "std" can
    // read what this one encrypts.
    const TQencryptionStandard samePass(nodeClient.netPass);
    const TQencryptionStandard otherPass(QStringLiteral("another secret"));
    const QByteArray ownHeader = TQencryptionHeader::build(*own);
    struct Case {
        const char* name;
        bool nodeHasCrypter;
        QList<QByteArray> pieces;
        QByteArray reply; // "" while it waits
    };
    // A block prefix is at most ten digits and a dot. The eleventh digit is refused at once,
    // without waiting for the dot, while ten digits may still be followed by one.
    const Case cases[] = {
        {"letter in a block prefix", true, {ownHeader + "1a."}, "- bad cryptformat\r\n.\r\n"},
        {"eleven digits", true, {ownHeader + "12345678901"}, "- bad cryptformat\r\n.\r\n"},
        {"ten digits wait", true, {ownHeader + "1234567890"}, ""},
        {"prefix split, then an empty block",
         true,
         {ownHeader + "1", "7.type\r\nping\r\n.\r\n0."},
         "+\r\nOli\r\n\r\n2.1\r\ns\r\n.\r\n"},
        {"header in pieces", true, {ownHeader.left(4), ownHeader.mid(4, 3), ""}, ""},
        {"another pass phrase",
         true,
         {TQencryptionHeader::build(otherPass)},
         "- unable to decrypt test string\r\n.\r\n"},
        {"another type at a node without a crypter",
         false,
         {"~rot13~5.PXTok"},
         "- unknown encryption type\r\n.\r\n"},
        {"std at a node without a crypter",
         false,
         {TQencryptionHeader::build(samePass) + samePass.encryptForSend("type\r\nbye\r\n.\r\n")},
         kOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node.nodeCrypter = c.nodeHasCrypter ? own : nullptr;
        accept();
        for (const QByteArray& piece : c.pieces) {
            deliver(piece);
        }
        // join() turns an empty list of writes into an empty array, so a connection that still
        // waits compares equal to "".
        EXPECT_EQ(peer->writes.join(), c.reply);
    }
    // Only the two cases without a crypter ask the client for one, in table order. The std case
    // must stay last, because each round sets nodeCrypter anew and the checks below read what that
    // case left there.
    EXPECT_EQ(nodeClient.askedTypes, (QStringList{"rot13", "std"}));
    ASSERT_NE(node.nodeCrypter, nullptr) << "the crypter made for std is kept";
    EXPECT_EQ(node.nodeCrypter->type(), "std");
}

TEST_F(ReceiveConnTest, ANodeThatEncryptsAnswersOnlyPingsOverPlainConnectionsAndRecordsNobody) {
    node.nodeCrypter = std::make_shared<TQencryption>();
    accept();
    deliver(body());
    EXPECT_EQ(peer->writes, QList<QByteArray>{"- encryption required\r\n.\r\n"});
    EXPECT_TRUE(node.handled.empty());

    accept();
    // "Ping" with a capital is answered too, so the type is matched without regard to case. The
    // sightings check further down covers this sender as well.
    deliver("plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom\r\nEve\r\ntype\r\nPing\r\n.\r\n");
    EXPECT_EQ(peer->writes, QList<QByteArray>{"+\r\nOli\r\n\r\n2.1\r\ns\r\n.\r\n"});

    accept();
    // Swaps the end line for an open bundle that announces 100000 bytes and brings two. The
    // refusal comes now, without waiting for the rest.
    deliver(body().replace(".\r\n", "encs.100000\r\nxx"));
    EXPECT_EQ(peer->writes, QList<QByteArray>{"- encryption required\r\n.\r\n"})
        << "a bundle is refused before anything is written";
    EXPECT_TRUE(bundles().isEmpty());
    EXPECT_TRUE(directory.sightings.empty());

    accept();
    deliver("plat\r\n" + QByteArray(5000, 'x'));
    EXPECT_EQ(peer->writes, QList<QByteArray>{"- line too long\r\n.\r\n"})
        << "before its type is known, a plain peer may send no more than a ping takes";
}

TEST_F(ReceiveConnTest, SizesFromTheWireAreBounded) {
    TQreceiveOptions small;
    small.limits.maxLine = 64;
    small.limits.maxMessage = 2000;
    small.limits.maxBundle = 1000;
    struct Case {
        QByteArray bytes;
        QByteArray error;
    };
    // 66 bytes with no line end are refused without waiting for one. A bundle sent as a line is
    // held to maxBundle, not maxLine, and the long run of nines, beyond 64 bits, must not wrap
    // round into range. The last case is only 70 bytes on the wire yet passes the maxMessage of
    // 2000, so a pair is charged for more than its bytes.
    const Case cases[] = {
        {"plat\r\n" + QByteArray(66, 'x'), "line too long"},
        {"plat\r\n" + QByteArray(65, 'x') + "\r\n", "line too long"},
        {"encs\r\n" + QByteArray(1001, 'x') + "\r\n", "line too long"},
        {"plat." + QByteArray::number(65) + "\r\n", "bad block length"},
        {"plat.-3\r\n", "bad block length"},
        {"plat.99999999999999999999999\r\n", "bad block length"},
        {"encs.1001\r\n", "bad block length"},
        {QByteArray("a\r\nsb\r\n").repeated(10), "message too large"},
    };
    for (const Case& c : cases) {
        for (const qsizetype piece : {0, 1}) {
            SCOPED_TRACE(c.bytes.left(40).toStdString() + " in pieces of " + std::to_string(piece));
            accept(small);
            deliver(c.bytes, piece);
            EXPECT_EQ(peer->writes, QList<QByteArray>{"- " + c.error + "\r\n.\r\n"});
        }
    }
    EXPECT_TRUE(node.handled.empty());
    EXPECT_TRUE(bundles().isEmpty());

    accept(small);
    deliver("plat\r\n" + QByteArray(64, 'x') + "\r\n.\r\n", 1);
    EXPECT_EQ(peer->writes, QList<QByteArray>{"- no type!\r\n.\r\n"}) << "a line at the limit";
}

TEST_F(ReceiveConnTest, BundlesOfMessagesThatNeverReachTheNodeAreDeleted) {
    auto conn = accept();
    // Five of the ten bytes are enough to have a file on disk: a bundle is stored as it arrives,
    // not once it is complete.
    deliver(body().replace(".\r\n", "encs.10\r\n12345"));
    ASSERT_EQ(bundles().size(), 1);
    peer->close();
    // Drops the test's own reference, which would otherwise keep the connection alive together
    // with its unfinished message.
    conn.reset();
    EXPECT_TRUE(bundles().isEmpty()) << "closed in the middle of its bundle";

    conn = accept();
    // "ab" fills the first count, so the second "encs.2" begins right behind it. No end line
    // follows, so the message stays unfinished although its bundle is whole.
    deliver(body().replace(".\r\n", "encs.2\r\nabencs.2\r\ncd"));
    EXPECT_EQ(bundles().size(), 1) << "a second bundle replaces the first";
    peer->close();
    conn.reset();
    EXPECT_TRUE(bundles().isEmpty()) << "a complete bundle of an unfinished message";

    conn = accept();
    deliver(body("encs.2\r\nab"));
    peer->close();
    conn.reset();
    EXPECT_EQ(bundles().size(), 1) << "a handed-over message keeps its bundle";
}

TEST_F(ReceiveConnTest, ADiskThatFillsHalfWayThroughABundleRefusesTheMessageAndKeepsNoFile) {
    auto disk = std::make_shared<FaultInjectingFiles>();
    node.fileSystem = disk;
    const QByteArray bundle(5000, 'b');
    // The same bundle in both forms a sender may use: counted, and as a line up to its line end.
    const QByteArray framings[] = {"encs." + QByteArray::number(bundle.size()) + "\r\n" + bundle,
                                   "encs\r\n" + bundle + "\r\n"};
    for (const QByteArray& framing : framings) {
        SCOPED_TRACE(framing.left(10).toStdString());
        // Set anew for each framing, because the one before uses the space up. With 5000 bytes
        // against 3000, in pieces of 700, the store fails after part of the bundle has already
        // come in.
        disk->spaceLeft = 3000;
        accept();
        deliver(body(framing), 700);
        EXPECT_EQ(peer->writes, QList<QByteArray>{"- unable to store attachment\r\n.\r\n"});
        EXPECT_TRUE(bundles().isEmpty());
    }
    EXPECT_TRUE(node.handled.empty());
}

// Whoever can reach the port can send bytes from anywhere: only a whole message, dated near now
// and not seen before, moves its sender to the connection's address, and nothing moves the local
// user.
TEST_F(ReceiveConnTest, OnlyAWholeFreshMessageNotSeenBeforeRecordsItsSender) {
    // An empty date leaves the date pair out; an empty id leaves the id pair out and turns the
    // message into a ping.
    const auto from = [](const char* name, const char* date, const char* id) {
        QByteArray bytes = "plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom\r\n" +
                           QByteArray(name) + "\r\ntype\r\n" + (*id ? "msg" : "ping") + "\r\n";
        if (*date) {
            bytes += "date\r\n" + QByteArray(date) + "\r\n";
        }
        if (*id) {
            bytes += "id\r\ns" + QByteArray(id) + "\r\n";
        }
        return bytes + ".\r\n";
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool recorded;
    };
    // The order counts: the node remembers seen messages through the whole loop, so a repeat must
    // come after its first sending. Author, date and id together identify a message, and "ANN"
    // counts as "Ann". Now is 1700000000, so 1699999700 is 300 s old and just accepted, while
    // 1699999699 and 1700000301 lie 301 s away and are not. "17e8" would be now if read as a
    // floating-point number, but is not taken as a date.
    const Case cases[] = {
        {"a message", from("Ann", "1700000000", "m1"), true},
        {"the same message again", from("Ann", "1700000000", "m1"), false},
        {"the same id, another date", from("Ann", "1700000001", "m1"), true},
        {"another author", from("Ben", "1700000000", "m1"), true},
        {"a ping", from("Ann", "1700000000", ""), true},
        {"the same ping again", from("ANN", "1700000000", ""), false},
        {"300 s old", from("Cal", "1699999700", "m2"), true},
        {"301 s old", from("Cal", "1699999699", "m3"), false},
        {"301 s ahead", from("Cal", "1700000301", "m4"), false},
        {"a date that is no number", from("Cal", "17e8", "m5"), false},
        {"no date", from("Cal", "", "m6"), false},
        {"the local user", from("Oli", "1700000002", "m7"), false},
        {"a ping of a user available elsewhere", from("Eve", "1700000000", ""), false},
        {"mail of a user available elsewhere", from("Eve", "1700000000", "m9"), true},
        {"cut off before its end",
         from("Dan", "1700000000", "m8").chopped(3) + "text\r\nsstill coming", false},
    };
    directory.heldAt.insert(QStringLiteral("eve"), QStringLiteral("127.0.0.5"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        directory.sightings.clear();
        accept();
        deliver(c.bytes);
        ASSERT_EQ(directory.sightings.size(), c.recorded ? 1u : 0u);
        if (c.recorded) {
            EXPECT_EQ(directory.sightings.front().address, "127.0.0.1");
        }
    }
}

TEST_F(ReceiveConnTest, TextThatIsNotUTF8IsRefused) {
    // Stray bytes in a value, a key that stops after the first byte of a two-byte character, and a
    // counted value whose three bytes are 's' and the first two of a three-byte character. A
    // value's count can therefore not excuse a character cut in half.
    for (const QByteArray& pair :
         {QByteArray("note\r\nsa\xff\xfe\r\n"), QByteArray("no\xc3\r\nsb\r\n"),
          QByteArray("note.3\r\ns\xe2\x82")}) {
        SCOPED_TRACE(pair.toHex().toStdString());
        accept();
        deliver(body(pair));
        EXPECT_EQ(peer->writes, QList<QByteArray>{"- text not in UTF-8\r\n.\r\n"});
    }
    EXPECT_TRUE(node.handled.empty());
    accept();
    deliver(body("note\r\ns\xc3\xa9t\xc3\xa9 \xe2\x82\xac\r\n"));
    ASSERT_EQ(node.handled.size(), 1u);
    EXPECT_EQ(node.handled.front()->get("note").toText(), QString::fromUtf8("été €"));
}

TEST_F(ReceiveConnTest, AnUnusableNameIsNotRecorded) {
    accept();
    // In body() the part through "from\r\n" takes 39 bytes and "Ann\r\n" 5 more, so mid(44) goes
    // on at "type"; a change to the start of body() moves this cut. The count of 4 covers A, tab,
    // n and n, with no line end after them.
    deliver("plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom.4\r\nA\tnn" + body().mid(44));
    EXPECT_TRUE(directory.sightings.empty());
    EXPECT_TRUE(net.text().contains("TQreceiveConn\tname refused: A\\x09nn"));
}

TEST_F(ReceiveConnTest, BytesEarnTimeOnlyAtTheMinimumRateOnceTheHeaderIsIn) {
    struct Case {
        const char* name;
        QByteArray start;      // delivered at once
        qint64 bytesPerSecond; // the minimum rate asked for
        bool ends;             // ended before its message is complete
    };
    const QByteArray header = "plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom\r\nAnn\r\n";
    // The trailing 's' is already the first of the 30720 counted bytes; the timer below sends the
    // others.
    const QByteArray fast = header + "type\r\nmsg\r\nnote.30720\r\ns";
    const Case cases[] = {
        {"bytes before the header do not push the deadline back", "plat.30720\r\n", 4096, true},
        {"a fast body after the header", fast, 4096, false},
        {"a body slower than the rate", fast, 1000000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQreceiveOptions quick;
        // Thirty drops at 5 ms take about 150 ms, three times this deadline, so the fast body can
        // finish only because its bytes earn more time. Its rate of about 200 KiB/s is well above
        // 4096 bytes per second and well below 1000000.
        quick.headerDeadlineMilliseconds = 50;
        quick.minimumBytesPerSecond = c.bytesPerSecond;
        auto conn = accept(quick);
        deliver(c.start);
        // 1 KiB every 5 ms: 200 KiB/s, until the 30 KiB value and the end line are in.
        QTimer drip;
        int drops = 0;
        QObject::connect(&drip, &QTimer::timeout, [&] {
            // The timer runs on until the round ends, so a connection that has replied or left the
            // queue must get nothing more.
            if (conn->isQueued() && !conn->isDone()) {
                // For the body cases, 1 byte sent at the start, 29 drops of 1024 (29696) and a
                // last one of 1023 make exactly 30720, and the end line follows at once.
                deliver(++drops < 30 ? QByteArray(1024, 'x') : QByteArray(1023, 'x') + ".\r\n");
            }
        });
        drip.start(5);
        ASSERT_TRUE(testing::eventually([&] { return !conn->isQueued() || conn->isDone(); }));
        EXPECT_EQ(conn->isQueued(), !c.ends);
        EXPECT_EQ(peer->aborts, c.ends ? 1 : 0);
        EXPECT_EQ(peer->writes, QList<QByteArray>{c.ends ? "- busy\r\n.\r\n" : kOK})
            << "a late peer is told to come back, not closed in silence";
        EXPECT_EQ(node.handled.size(), c.ends ? 0u : 1u);
        node.handled.clear();
    }
    EXPECT_TRUE(net.has("TQreceiveConn", "too slow, closing connection from 127.0.0.1"));
}

TEST_F(ReceiveConnTest, AfterItsReplyWentOutTheConnectionClosesInOrder) {
    TQreceiveOptions quick;
    quick.replyGraceMilliseconds = 10;
    auto conn = accept(quick);
    deliver(body());
    ASSERT_EQ(peer->writes, QList<QByteArray>{kOK});
    EXPECT_EQ(peer->closes, 0) << "not before the reply went out";
    // Until the endpoint reports the reply as sent, nothing closes; after that the connection
    // closes by itself, without an abort.
    peer->completeSend();
    ASSERT_TRUE(testing::eventually([&] { return peer->closes == 1; }));
    EXPECT_EQ(peer->aborts, 0);
    peer->close();
    EXPECT_TRUE(queue->isEmpty());

    quick.headerDeadlineMilliseconds = 20;
    // completeSend() is not called this time, so the 20 ms deadline has to end the connection, and
    // it does so with an abort instead of a close.
    conn = accept(quick);
    deliver(body());
    ASSERT_TRUE(testing::eventually([&] { return queue->isEmpty(); }))
        << "a reply that never goes out holds the slot no longer than a header may take";
    EXPECT_EQ(peer->aborts, 1);
}

TEST_F(ReceiveConnTest, AFailureWhileHandlingEndsThatConnectionOnly) {
    // deliver() runs the handler directly, so an exception that left the connection would end the
    // test here. Instead it is logged with the connection's label, and the connection is aborted
    // and leaves the queue.
    node.receivers.insert(QStringLiteral("msg"),
                          [](TQmessage&) -> QString { throw std::out_of_range("handler broke"); });
    const auto conn = accept();
    deliver(body());
    EXPECT_TRUE(queue->isEmpty());
    EXPECT_EQ(peer->aborts, 1);
    EXPECT_EQ(conn->lastErr(), 100);
    EXPECT_TRUE(net.text().contains("OutOfBoundsException in " + conn->label() +
                                    " TQreceiveConn:dataAvailable:  handler broke"));
}

TEST_F(ReceiveConnTest, AnObjectPairThatCannotBeMadeEndsTheConnectionNeverTheProgram) {
    // No type registry yet: reading the object would reach the quitting reporter, which the test
    // program's host turns into an abort.
    SerializableStuff::resetSerializableFactories();
    const auto conn = accept();
    // The letter 'o' marks an object value, as 's' marks text. Making the object needs the
    // factories that were just reset, and the connection is aborted without even a refusal.
    deliver(body("reply\r\noTQme.\r\n"));
    EXPECT_TRUE(queue->isEmpty());
    EXPECT_EQ(peer->aborts, 1);
    EXPECT_TRUE(peer->writes.isEmpty());
    EXPECT_TRUE(node.handled.empty());
    EXPECT_TRUE(
        net.text().contains("NilObjectException in SerializableStuff.NewSerializableObject"));
    EXPECT_FALSE(betaStuff::readingPeerInput()) << "the scope ends with the event";
}

} // namespace
} // namespace pax

/*
 * Brings messages to a node as a peer would and checks the bytes replied, the changes to the
 * directory and what registered receivers are handed. A message starts from fromBen() or from raw
 * bytes and goes through receive(), which returns what has been replied so far; entry() and
 * directory() then show the effect. Other tests call the node directly for flags, names,
 * encryption and subnets. The writer's counters show how many saves an action cost, so a change in
 * when the node saves can fail tests here.
 */
#include "net/TQencryptionHeader.h"
#include "net/TQencryptionStandard.h"
#include "net/helloPacket.h"
#include "tests/net/RecordingSenderClient.h"
#include "tests/node/NodeFixture.h"
#include "tests/node/RecordingStatusClient.h"
#include "tests/support/RecordingPrefsClient.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

namespace pax {
namespace {

// A reply is a line with "+" or "-", any text, and a line with a single dot that ends it.
const QByteArray kOK = "+\r\n.\r\n";

QByteArray refusal(const QByteArray& text) {
    return "- " + text + "\r\n.\r\n";
}

using TQnodeTest = testing::NodeFixture;

TEST_F(TQnodeTest, ANewNodeCreatesItsDirectoryWithTheOwnEntryAndKeepsItPrivate) {
    ASSERT_FALSE(QFile::exists(path("users")));
    make();
    EXPECT_EQ(node->myname(), "Oli");
    EXPECT_EQ(node->myFlags(), "");
    EXPECT_EQ(node->port(), 23142);
    EXPECT_EQ(node->attachmentsFolder(), path("attachments"));
    // The node is let go before a second list opens the same file, so what is read below comes
    // from the disk and not from the node.
    node.reset();

    ASSERT_TRUE(QFile::exists(path("users"))) << "the file holds the own entry at once";
    EXPECT_FALSE(QFile::permissions(path("users")) &
                 (QFileDevice::WriteOther | QFileDevice::ReadOther));
    TQdestinationList reread(path("users"), path("x"), path("y"), nullptr, context.clock());
    const auto own = reread.destination(QStringLiteral("Oli"));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isAvailable());
    EXPECT_EQ(own->TCPIPdest().ipAddr(), "127.0.0.1");
    EXPECT_EQ(own->lastTimeSeenByMe, double(context.fakeClock.utcSeconds()));

    // A directory that holds the own entry keeps it as it is.
    reread.addTCPIP(QStringLiteral("Oli"), QStringLiteral("127.0.4.4"), true, QString(), QString(),
                    QString(), false);
    // Stores an address that a new node would not choose, so the next make() would be seen to
    // overwrite it.
    reread.save();
    make();
    EXPECT_EQ(entry("Oli")->TCPIPdest().ipAddr(), "127.0.4.4");
    // Finding its own entry, the second node has nothing to change and so does not save.
    EXPECT_EQ(writer->writes, 0);
}

TEST_F(TQnodeTest, CloseAbortsEveryQueuedSendAndDropsTheDirectory) {
    make();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    const auto client = std::make_shared<testing::RecordingSenderClient>();
    const auto message = node->makeIDMessage(QStringLiteral("m1"), {QStringLiteral("Ben")},
                                             QStringLiteral("hi"), nullptr);
    node->sendMessage(*message, {QStringLiteral("Ben")}, nullptr, client);
    node->sendPing(QStringLiteral("127.0.0.3"), 5);
    ASSERT_EQ(node->sendQ()->count(), 2);

    node->close();
    EXPECT_TRUE(node->sendQ()->isEmpty());
    EXPECT_EQ(node->destinations(), nullptr);
    // Two sends were aborted, but the ping was given no client, so there is one report.
    ASSERT_EQ(client->finished.size(), 1u);
    EXPECT_EQ(client->finished.front().error, "sending was aborted");
    // After close() there is no directory, and late calls must cope with that: the deletion
    // answers false and the rename leaves the node's name alone.
    EXPECT_FALSE(node->doDeleteName(QStringLiteral("Ben"), 1.7e9));
    node->doChangeName(QStringLiteral("Oli"), QStringLiteral("Oliver"), 1.7e9);
    node->myFlagsSet(QStringLiteral("s"));
    EXPECT_EQ(node->myname(), "Oli");
}

TEST_F(TQnodeTest, MessagesAreAnsweredByTypeAndOnlyEngineTypesReachAReceiver) {
    make();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    const auto receiver = std::make_shared<testing::RecordingReceiver>();
    receiver->reply = QStringLiteral("stored\r\n");
    // The receiver is also registered for the node's own types, which proves that such a
    // registration has no effect.
    for (const char* type : {"msg", "ping", "bye", "delname"}) {
        node->registerReceiverClient(receiver, QString::fromLatin1(type));
    }
    const QByteArray hello = "+\r\n" + helloPacket(*node).packet().toUtf8() + ".\r\n";

    auto ping = fromBen(QStringLiteral("ping"));
    // Unknown keys do not disturb a ping.
    ping->set(QStringLiteral("extra"), QStringLiteral("ignored"));
    EXPECT_EQ(receive(*ping), hello);
    auto noType = fromBen(QStringLiteral("msg"));
    noType->deleteKey(QStringLiteral("type"));
    EXPECT_EQ(receive(*noType), refusal("no type!"));
    EXPECT_EQ(receive(*fromBen(QStringLiteral("status"))), refusal("unknown message type"));
    EXPECT_TRUE(receiver->calls.empty());

    EXPECT_EQ(receive(*fromBen(QStringLiteral("MSG"))), "+\r\nstored\r\n.\r\n");
    ASSERT_EQ(receiver->calls.size(), 1u);
    // The registration for "msg" catches "MSG" too, but the receiver is told the type as it was
    // sent.
    EXPECT_EQ(receiver->calls.front().type, "MSG");
    EXPECT_FALSE(receiver->calls.front().isLocal);
    EXPECT_FALSE(receiver->calls.front().encrypted);
    // The receiver gets the connection's own message object. This differs from local delivery,
    // where it gets a copy.
    EXPECT_EQ(receiver->calls.front().handed, connection->message().get());

    EXPECT_EQ(receive(*fromBen(QStringLiteral("bye"))), kOK);
    EXPECT_FALSE(entry("Ben")->isAvailable());
    EXPECT_EQ(receiver->calls.size(), 1u) << "node messages never reach a receiver";
}

TEST_F(TQnodeTest, AMessageWithoutAPlainSenderNameIsRefusedAndItsBundleDeleted) {
    make();
    const auto receiver = std::make_shared<testing::RecordingReceiver>();
    node->registerReceiverClient(receiver, QStringLiteral("msg"));
    // Contains the very bytes that end a message, so the bundle can only be read by its length.
    const QByteArray bundle = "bundle bytes\r\n.\r\n";
    // from, type, the bundle pair as a peer streams it.
    const auto bytes = [&](const QByteArray& from, const QByteArray& type) {
        // The key of the bundle carries its size in bytes: 12 for the text and 5 for the rest make
        // "encs.17".
        return "plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom\r\n" + from + "\r\ntype\r\n" +
               type + "\r\ndate\r\n1700000000\r\nencs." + QByteArray::number(bundle.size()) +
               "\r\n" + bundle + ".\r\n";
    };
    // A bundle is stored as a file while the message comes in, before its sender is judged. A
    // refusal therefore has a file to delete.
    const auto bundles = [&] {
        return QDir(path("attachments")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    };

    // Empty, with a TAB, with a NUL, with a CR, and 64 characters long. The NUL case needs its
    // length of 5 given, or the name would stop at "Ben" and be accepted.
    for (const QByteArray& from : {QByteArray(), QByteArray("Ben\tx"), QByteArray("Ben\0x", 5),
                                   QByteArray("B\ren"), QByteArray(64, 'B')}) {
        EXPECT_EQ(receive(bytes(from, "msg")), refusal("bad sender name"))
            << from.toHex().constData();
        EXPECT_TRUE(bundles().isEmpty()) << from.toHex().constData();
    }
    // A good sender is not enough: with an unknown type nobody takes over the bundle, so it is
    // deleted as well.
    EXPECT_EQ(receive(bytes("Ben", "unheard")), refusal("unknown message type"));
    EXPECT_TRUE(bundles().isEmpty());
    EXPECT_TRUE(receiver->calls.empty());

    EXPECT_EQ(receive(bytes("Ben", "msg")), kOK);
    EXPECT_EQ(bundles().size(), 1) << "a taken message's bundle is its receiver's";
}

TEST_F(TQnodeTest, ByeAndDelnameAreAcknowledgedBeforeTheDirectoryChanges) {
    make();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    see(QStringLiteral("Cal"), QStringLiteral("127.0.0.3"));
    QStringList events;
    testing::RecordingStatusClient observer(events);
    // Adds to each event the bytes the peer had been sent at that moment, which puts replies and
    // directory changes into one order.
    observer.onEvent = [&] { events.append(QString::fromUtf8(peer->written())); };
    Registration observing = directory().registerDestinationStatusClientScoped(&observer);

    receive(*fromBen(QStringLiteral("bye")));
    auto deletion = fromBen(QStringLiteral("delname"));
    deletion->set(QStringLiteral("name"), QStringLiteral("Cal"));
    receive(*deletion);
    // The observer must not be called for anything that follows, and it lives only as long as this
    // test.
    observing.reset();
    // Each event is followed by what had been replied when it came; the connection records Ben
    // as available again once his whole second message is in, before the node answers it.
    EXPECT_EQ(events, (QStringList{"changed Ben 2", kOK, "changed Ben 1", "", "refresh ", kOK}));
    EXPECT_EQ(entry("Cal"), nullptr);
}

TEST_F(TQnodeTest, APeerPosingAsTheLocalUserNeverMovesNorEndsTheOwnEntry) {
    make();
    // The own name in other letters, so the comparison has to ignore case to recognise it.
    ben.name = QStringLiteral("OLI");
    for (const char* type : {"ping", "bye"}) {
        // The peer gets a normal acknowledgement. What is withheld is the change to the directory:
        // neither the ping's address nor the bye's end reaches the own entry.
        EXPECT_EQ(receive(*fromBen(QString::fromLatin1(type))).left(1), "+") << type;
    }
    EXPECT_TRUE(entry("Oli")->isAvailable());
    EXPECT_EQ(entry("Oli")->TCPIPdest().ipAddr(), "127.0.0.1");
}

TEST_F(TQnodeTest, DelnameKeepsTheOwnEntryAndRecordsTimesNoLaterThanFiveMinutesAhead) {
    make();
    see(QStringLiteral("Amy"), QStringLiteral("127.0.0.2"));
    const double now = double(context.fakeClock.utcSeconds());
    struct Case {
        QString name;
        double date;
        double recorded; // -1: nothing recorded
    };
    // The time recorded is the smaller of the date sent and now + 300. So now + 200 is kept, while
    // now + 9e8 becomes now + 300. The own name, a name with a line end and an empty name record
    // nothing.
    const Case cases[] = {
        {QStringLiteral("Oli"), now, -1},
        {QStringLiteral("Amy"), now - 60, now - 60},
        {QStringLiteral("Never Seen"), now + 200, now + 200},
        {QStringLiteral("Far Future"), now + 9e8, now + 300},
        {QStringLiteral("Bad\r\nName"), now, -1},
        {QString(), now, -1},
    };
    for (const Case& c : cases) {
        auto deletion = fromBen(QStringLiteral("delname"));
        deletion->set(QStringLiteral("name"), c.name);
        deletion->set(QStringLiteral("date"), c.date);
        // The peer gets a plus in every case, so it cannot tell from the reply whether anything
        // was recorded.
        EXPECT_EQ(receive(*deletion), kOK) << c.name.toStdString();
        const bool recorded = directory().deletedNames().defined(c.name);
        // A name needs no entry to be recorded: "Never Seen" was not in the directory.
        EXPECT_EQ(recorded, c.recorded >= 0) << c.name.toStdString();
        if (recorded) {
            EXPECT_EQ(directory().deletedNames().deletionTime(c.name), c.recorded)
                << c.name.toStdString();
        }
    }
    EXPECT_NE(entry("Oli"), nullptr);
    EXPECT_EQ(entry("Amy"), nullptr);
    EXPECT_FALSE(node->doDeleteName(QStringLiteral("OLI"), now));
    // Any comparison with NaN is false, so a plain "later than the limit" test would let it pass.
    // Both values must end up at the limit.
    for (const double odd : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_TRUE(node->doDeleteName(QStringLiteral("Dan"), odd));
        EXPECT_EQ(directory().deletedNames().deletionTime(QStringLiteral("Dan")), now + 300);
    }
}

TEST_F(TQnodeTest, ASecondReceiverReplacesTheFirstAndAGoneOneLeavesTheTypeUnhandled) {
    make();
    auto first = std::make_shared<testing::RecordingReceiver>();
    const auto second = std::make_shared<testing::RecordingReceiver>();
    node->registerReceiverClient(first, QStringLiteral("msg"));
    // "Msg" and "msg" are one type, so this takes the place of the first registration.
    node->registerReceiverClient(second, QStringLiteral("Msg"));
    EXPECT_EQ(receive(*fromBen(QStringLiteral("msg"))), kOK);
    EXPECT_TRUE(first->calls.empty());
    EXPECT_EQ(second->calls.size(), 1u);

    node->registerReceiverClient(first, QStringLiteral("msg"));
    // The node does not keep its receivers alive. Whoever registers one must hold on to it, or the
    // type counts as unknown from then on.
    first.reset();
    EXPECT_EQ(receive(*fromBen(QStringLiteral("msg"))), refusal("unknown message type"));
}

TEST_F(TQnodeTest, AFailingReceiverGetsItsPeerAnErrorReplyAndEndsNothingElse) {
    make();
    const auto receiver = std::make_shared<testing::RecordingReceiver>();
    receiver->fail = true;
    node->registerReceiverClient(receiver, QStringLiteral("msg"));
    EXPECT_EQ(receive(*fromBen(QStringLiteral("msg"))),
              refusal("the message could not be handled"));
    EXPECT_TRUE(net.text().contains("TQnode:handleMessage"));
    // The failure goes to the log and into the reply. It is not shown to the user and does not end
    // the program.
    EXPECT_TRUE(reports.shownReports.isEmpty());
    EXPECT_TRUE(reports.quitCodes.empty());
    receiver->fail = false;
    EXPECT_EQ(receive(*fromBen(QStringLiteral("msg"))), kOK);
}

TEST_F(TQnodeTest, APlusForAMessageWhoseHandlingSavedWaitsForTheSyncThatMayTurnItIntoARefusal) {
    make();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    // Saves what the setup changed, so that the syncs counted below belong to the handling of the
    // messages.
    directory().save();
    const auto receiver = std::make_shared<testing::RecordingReceiver>();
    qint32 changes = 0;
    // Changes the directory to a new value each time, 1, 2 and then 3, so there is something to
    // save for every message.
    receiver->handling = [&] {
        directory().changeData(QStringLiteral("Ben"), QStringLiteral("status"),
                               QString::number(++changes), QString());
    };
    node->registerReceiverClient(receiver, QStringLiteral("msg"));
    const auto replied = [&] {
        // Runs the event loop until the peer has been sent something, for at most 30 seconds.
        return QTest::qWaitFor([&] { return !peer->written().isEmpty(); }, 30000);
    };

    const int syncsBefore = writer->fileSyncs;
    // receive() returns with nothing written, so the reply is held back although the handler has
    // already run.
    EXPECT_EQ(receive(*fromBen(QStringLiteral("msg"))), "") << "not before the sync";
    EXPECT_EQ(writer->fileSyncs, syncsBefore);
    ASSERT_TRUE(replied());
    EXPECT_EQ(peer->written(), kOK);
    EXPECT_EQ(writer->fileSyncs, syncsBefore + 1);
    EXPECT_EQ(writer->syncs, 0) << "the append itself did not wait";

    // A connection that ends while its reply waits is forgotten.
    const int syncsThen = writer->fileSyncs;
    receive(*fromBen(QStringLiteral("msg")));
    // The connection goes away between the handling and the sync. The node must notice this when
    // the sync is done instead of writing to it.
    connection->abort();
    connection.reset();
    // There is no reply to wait for here, so the wait is for the sync to have happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->fileSyncs > syncsThen; }, 30000));
    EXPECT_EQ(peer->written(), "");

    writer->syncFailsAt = [](const QString&) { return true; };
    receive(*fromBen(QStringLiteral("msg")));
    ASSERT_TRUE(replied());
    EXPECT_EQ(peer->written(), refusal("unable to store message"));
    EXPECT_TRUE(net.text().contains("could not be saved")) << net.text().toStdString();
    // The handler ran for all three messages, including the one whose connection had gone and the
    // one that was refused. A refusal after a failed sync does not mean that the message was left
    // unhandled.
    EXPECT_EQ(changes, 3);
}

TEST_F(TQnodeTest, ReceiversLearnWhetherAMessageCameEncryptedWithTheNodesCrypter) {
    make();
    const auto receiver = std::make_shared<testing::RecordingReceiver>();
    node->registerReceiverClient(receiver, QStringLiteral("msg"));
    // Made from the same pass phrase as the node uses, as a peer of the same network would have
    // it.
    const TQencryptionStandard crypter(nodeClient.netPass);
    auto message = fromBen(QStringLiteral("msg"));
    const QByteArray plain = wire(*message);

    EXPECT_EQ(receive(plain), kOK);
    // The header goes ahead of the encrypted message and tells the node how to read the rest.
    EXPECT_EQ(receive(TQencryptionHeader::build(crypter) + crypter.encryptForSend(plain)), kOK);
    ASSERT_EQ(receiver->calls.size(), 2u);
    EXPECT_FALSE(receiver->calls[0].encrypted);
    EXPECT_TRUE(receiver->calls[1].encrypted);
    EXPECT_NE(node->crypter(), nullptr) << "adopted from the first header that decrypts";
}

TEST_F(TQnodeTest, ANodeAdoptsACrypterOnlyFromAHeaderWhoseCheckBlockDecrypts) {
    make();
    // Builds a header by hand, so that a type and a pass phrase can be combined that do not belong
    // together: an unknown type with the right phrase, and the known type with a wrong one.
    const auto header = [](const QString& type, const QString& pass) {
        const TQencryptionStandard sender(pass);
        return '~' + type.toUtf8() + '~' + sender.encryptForSend(TQencryption::checkText());
    };
    struct Case {
        QByteArray header;
        QString error;
    };
    // The refused headers come first, while the node has no crypter yet. After the last one it
    // has, and the failures could no longer be told from a success.
    const Case cases[] = {
        {header(QStringLiteral("rot13"), nodeClient.netPass), "unknown encryption type"},
        {header(QStringLiteral("std"), QStringLiteral("another phrase")),
         "unable to decrypt test string"},
        {header(QStringLiteral("std"), nodeClient.netPass), ""},
    };
    for (const Case& c : cases) {
        std::shared_ptr<TQencryption> crypter;
        QString error;
        // The whole header counts as consumed even when it is refused.
        EXPECT_EQ(node->getCrypter(c.header, crypter, error), c.header.size());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(node->crypter() != nullptr, c.error.isEmpty());
        // On failure both are null. On success the caller gets the same crypter that the node
        // keeps.
        EXPECT_EQ(crypter, node->crypter());
    }
    EXPECT_EQ(nodeClient.askedTypes, (QStringList{"rot13", "std", "std"}))
        << "each header asks again until one decrypts";
}

TEST_F(TQnodeTest, FlagsAreSetOnceClearedWhollyAndCopiedIntoTheOwnEntry) {
    make();
    node->myFlagsSet(QStringLiteral("s"));
    // Setting a flag that is already set changes nothing and costs no save, as the count of 1
    // shows.
    node->myFlagsSet(QStringLiteral("s"));
    EXPECT_EQ(node->myFlags(), "s");
    EXPECT_EQ(entry("Oli")->flags, "s");
    EXPECT_EQ(writer->writes, 1);

    node->myFlagsClear(QStringLiteral("s"));
    node->myFlagsSet(QStringLiteral("ss"));
    EXPECT_EQ(node->myFlags(), "ss");
    // Takes out both letters of "ss" at once and ignores case.
    node->myFlagsClear(QStringLiteral("S"));
    EXPECT_EQ(node->myFlags(), "");
    EXPECT_EQ(entry("Oli")->flags, "");
    node->myFlagsClear(QStringLiteral("s"));
    // Set, clear, set "ss" and clear "S" are the four saves. The repeated set and the last clear
    // found nothing to change.
    EXPECT_EQ(writer->writes, 4);
}

TEST_F(TQnodeTest, RenamingTheOwnUserRenamesTheNodeAndItsIdentityQuietly) {
    preferences identity(folder.path(), nullptr, QStringLiteral("identity"),
                         QStringLiteral("prefs"), QString());
    identity.setSave(QStringLiteral("name"), QStringLiteral("Oli"));
    RecordingPrefsClient told;
    const Registration telling = identity.registerPrefClientScoped(&told, QStringLiteral("name"));
    // Must be in place before make(), so that the node is created with this identity.
    context.identityStore = &identity;
    make();
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));

    // Renaming somebody else touches the directory alone, and neither the node's name nor the
    // identity.
    node->doChangeName(QStringLiteral("Ben"), QStringLiteral("Benjamin"), 1.7e9);
    EXPECT_EQ(node->myname(), "Oli");
    EXPECT_EQ(identity.get("name").toText(), "Oli");
    EXPECT_NE(entry("Benjamin"), nullptr);
    EXPECT_EQ(writer->writes, 1);

    // The own name is recognised without regard to case. The entry, the node and the identity
    // change together, with one directory save.
    node->doChangeName(QStringLiteral("oli"), QStringLiteral("Oliver"), 1.7e9);
    EXPECT_EQ(node->myname(), "Oliver");
    EXPECT_EQ(identity.get("name").toText(), "Oliver");
    EXPECT_NE(entry("Oliver"), nullptr);
    EXPECT_EQ(writer->writes, 2);
    // The identity is changed without telling its clients, even one registered for exactly this
    // key.
    EXPECT_TRUE(told.calls.empty());
    EXPECT_TRUE(helloPacket(*node).packet().startsWith("Oliver\r\n"));

    // A name with a line end is refused as a whole, so the old one stays.
    node->doChangeName(QStringLiteral("Oliver"), QStringLiteral("Bad\nName"), 1.7e9);
    EXPECT_EQ(node->myname(), "Oliver");
}

TEST_F(TQnodeTest, TheSubnetTestComparesTheAddressesBitByBitUnderTheOwnMask) {
    make();
    struct Case {
        const char* ownIP;
        const char* mask;
        const char* address;
        bool inside;
    };
    const Case cases[] = {
        {"127.0.1.20", "255.255.255.0", "127.0.1.99", true},
        {"127.0.1.20", "255.255.255.0", "127.0.2.5", false},
        {"127.16.5.9", "255.255.240.0", "127.16.12.1", true},
        {"127.16.5.9", "255.255.240.0", "127.16.200.1", false}, // 200 lies in another /20
        {"127.0.1.20", "255.255.255.128", "127.0.1.99", true},
        {"127.0.1.20", "255.255.255.128", "127.0.1.200", false},
        {"127.0.1.20", "255.255.255.0", "", false},
    };
    for (const Case& c : cases) {
        // The machine's address changes between calls on the same node, so the node has to ask for
        // it each time and must not keep it.
        context.machine->addresses.clear();
        context.machine->addAddress(c.ownIP, c.mask);
        EXPECT_EQ(node->isAddressInMySubnet(QString::fromLatin1(c.address)), c.inside)
            << c.mask << " " << c.address;
    }
    context.machine->addresses.clear();
    EXPECT_FALSE(node->isAddressInMySubnet(QStringLiteral("127.0.1.99")))
        << "no interface, no subnet";
}

} // namespace
} // namespace pax

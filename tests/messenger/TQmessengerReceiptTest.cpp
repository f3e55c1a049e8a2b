/*
 * Checks what the messenger does with mail arriving from another node: storing it, renaming ids
 * that clash or are not plain, accepting repeats without storing them twice, and refusing what
 * cannot be stored whole. Some tests hand a message object straight to the messenger, others send
 * wire bytes through NodeFixture::receive so that the reply and the streamed bundle are covered as
 * well. Results are read from the message store, the envelope files, the attachments folder and
 * the client's recorded calls, where "new" comes before storing and "added" after it.
 */
#include "tests/messenger/MessengerFixture.h"

namespace pax {
namespace {

using testing::acceptedResult;
using testing::MessengerFixture;

class TQmessengerReceiptTest : public MessengerFixture {
protected:
    TQmessengerReceiptTest() { start(); }

    // A message of Ben's as his messenger writes it.
    std::shared_ptr<TQmessage> fromBen(const QString& id, const QString& text = "hi") {
        auto message = std::make_shared<TQmessage>(QStringLiteral("msg"), ben,
                                                   QStringLiteral("Oli"), context.fakeClock);
        message->set(QStringLiteral("id"), id);
        message->set(QStringLiteral("text"), text);
        message->set(QStringLiteral("orig"), QStringLiteral("Ben"));
        return message;
    }
    // An empty result means accepted. This name hides the base fixture's receive, which takes wire
    // bytes, so tests that want that one write NodeFixture:: in front.
    QString receive(TQmessage& message) { return acceptedResult(reply(message)); }
    TQreceiverReply reply(TQmessage& message) {
        return messenger->TQreceiverClientReceiveMessage(message, QStringLiteral("msg"), false,
                                                         true);
    }
    qsizetype storedCount() const { return messenger->messageStore().len(); }

    // Ben's message as it comes over a connection, with a bundle streamed after its pairs.
    static QByteArray withBundle(TQmessage& message) {
        // The content holds the sequence that also ends a message, so a receiver that searched for
        // the end marker instead of counting bytes would stop too early. It is 17 bytes long,
        // which makes the line before it "encs.17".
        const QByteArray bundle = "bundle bytes\r\n.\r\n";
        QByteArray bytes = wire(message);
        bytes.chop(3); // the final ".\r\n"
        return bytes + "encs." + QByteArray::number(bundle.size()) + "\r\n" + bundle + ".\r\n";
    }
    QStringList bundles() const {
        return QDir(path(QStringLiteral("attachments")))
            .entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
    QStringList envelopeFiles() const {
        // Looks at the folder itself and not at the envelope store, so a file left behind by a
        // failed save is noticed.
        return QDir(QDir(dataFolder()).filePath(QStringLiteral("envelopes")))
            .entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
};

const QByteArray kOK = "+\r\n.\r\n";

TEST_F(TQmessengerReceiptTest, AMessageIsStoredAsReceivedMailWithWhatTheClientSetOnItsEnvelope) {
    // The client is handed the envelope before it is saved, which is how a flag set here can be
    // found on disk afterwards.
    client.onNewMessage = [](TQenvelope& envelope) { envelope.setFlag(QStringLiteral("t")); };
    const auto message = fromBen(QStringLiteral("b1"), QStringLiteral("In"));
    EXPECT_EQ(receive(*message), "");

    EXPECT_EQ(client.calls, QStringList({"new b1", "added b1 1"}));
    const auto stored = messenger->messageStore().getM(QStringLiteral("b1"));
    ASSERT_NE(stored, nullptr);
    // The idorig pair marks a message whose id was replaced, and this one kept its own.
    EXPECT_FALSE(stored->defined(QStringLiteral("idorig")));
    const auto envelope = onDisk(QStringLiteral("b1"));
    EXPECT_TRUE(envelope->hasFlag(QStringLiteral("t")));
    EXPECT_EQ(envelope->who, "Ben");
    EXPECT_FALSE(envelope->sentByMe);
}

TEST_F(TQmessengerReceiptTest, AClashingIdIsReplacedFromTheMicrosecondClockAndACopyIsStoredOnce) {
    receive(*fromBen(QStringLiteral("b1")));
    // The replacement id is the clock's microsecond count, so this step makes it "777".
    context.fakeClock.advanceMicroseconds(777);
    const auto other = fromBen(QStringLiteral("b1"), QStringLiteral("another text"));
    // Another date as well as another text, so this is a different message under a used id and not
    // a repeat.
    other->set(QStringLiteral("date"), double(now() + 1));
    EXPECT_EQ(receive(*other), "");
    const auto renamed = messenger->messageStore().getM(QStringLiteral("777"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->get("idorig").toText(), "b1");
    // The original id is added as the last pair, after those the sender wrote.
    EXPECT_EQ(renamed->order().last(), "idorig");
    EXPECT_EQ(messenger->messageStore().getM(QStringLiteral("b1"))->get("text").toText(), "hi");

    client.calls.clear();
    // B1 is the same id in another case and must be recognised as the same message.
    for (const auto& again : {fromBen(QStringLiteral("b1")), fromBen(QStringLiteral("B1"))}) {
        EXPECT_EQ(receive(*again), "") << "a resent copy is accepted";
    }
    // Repeats the message that was stored as 777. It still arrives as b1, so recognising it takes
    // more than a look at the message stored under b1.
    auto replay = fromBen(QStringLiteral("b1"), QStringLiteral("another text"));
    replay->set(QStringLiteral("date"), double(now() + 1));
    receive(*replay);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_TRUE(client.calls.isEmpty());
}

TEST_F(TQmessengerReceiptTest, AnIdThatIsNotPlainIsReplaced) {
    // The ids cover an empty one, relative path names, both path separators, control characters,
    // and 201 characters, one over the longest accepted length.
    const QString ids[] = {"",     ".",           "..",    "../etc",          "a/b",
                           "a\\b", "line\nbreak", "tab\t", QString(201, u'x')};
    qint64 micro = 0;
    for (const QString& id : ids) {
        // Moving the clock gives each message its own replacement id, from 1000 to 9000. With the
        // clock standing still the replacements would clash with each other.
        context.fakeClock.advanceMicroseconds(1000);
        micro += 1000;
        receive(*fromBen(id, QStringLiteral("text ") + QString::number(micro)));
        const auto stored = messenger->messageStore().getM(QString::number(micro));
        ASSERT_NE(stored, nullptr) << id.toStdString();
        EXPECT_EQ(stored->get("idorig").toText(), id);
    }
    // Exactly 200 characters is still accepted and kept as it is.
    receive(*fromBen(QString(200, u'y')));
    EXPECT_TRUE(messenger->messageStore().defined(QString(200, u'y')));
}

TEST_F(TQmessengerReceiptTest, AMessageThatCannotBeStoredWholeIsRefusedAndLeavesNothingBehind) {
    struct Case {
        const char* fullFolder;
        QByteArray reply;
    };
    const Case cases[] = {
        {"attachments", "- unable to store attachment\r\n.\r\n"},
        {"messages", "- unable to store message\r\n.\r\n"},
        {"envelopes", "- unable to store message\r\n.\r\n"},
    };
    const auto disk = std::make_shared<FaultInjectingFiles>();
    context.storeFiles = disk;
    // The fixture's constructor already started a messenger on the ordinary files. Starting again
    // after storeFiles is set makes the stores write through the faulty disk.
    start();
    net.setLevel(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullFolder);
        const QString full = QString::fromLatin1(c.fullFolder);
        disk->fullAt = [full](const QString& path) {
            // Fails writes whose parent folder has the chosen name, so one stage of storing fails
            // at a time: the bundle, the message, then the envelope.
            return QFileInfo(path).dir().dirName() == full;
        };
        const QString id = QStringLiteral("in-") + full;
        const QByteArray bytes = withBundle(*fromBen(id));
        EXPECT_EQ(NodeFixture::receive(bytes), c.reply);
        EXPECT_EQ(storedCount(), 0);
        EXPECT_TRUE(envelopeFiles().isEmpty());
        // Asks the store too, since an envelope kept in memory after a failed write would not show
        // in the folder.
        EXPECT_TRUE(messenger->envelopeStore().get(id).isNil());
        EXPECT_TRUE(bundles().isEmpty());
        // A "new" call may have been made before the failure, but "added" would tell the client
        // about a message that does not exist.
        EXPECT_TRUE(client.calls.filter(QStringLiteral("added")).isEmpty());
        if (full != QLatin1String("attachments")) {
            EXPECT_TRUE(net.has(QStringLiteral("TQmessenger"),
                                QStringLiteral("Refused message %1 from Ben: it could not be "
                                               "stored")
                                    .arg(id)))
                << net.text().toStdString();
        }

        // The sender keeps its copy and sends it again once the disk has room.
        disk->fullAt = {};
        // Drops calls from the refused attempt, so the check below sees the second delivery alone.
        // Its unchanged id shows that the refusal left nothing that counts as a clash or a repeat.
        client.calls.clear();
        EXPECT_EQ(NodeFixture::receive(bytes), kOK);
        EXPECT_EQ(storedCount(), 1);
        EXPECT_EQ(client.calls, QStringList({"new " + id, "added " + id + " 1"}));
        EXPECT_EQ(bundles().size(), 1);
        messenger->deleteMessage(id, false, QString());
        // The bundles are removed by hand so that the next case can again expect an empty folder
        // after its refusal.
        for (const QString& name : bundles()) {
            QFile::remove(QDir(path(QStringLiteral("attachments"))).filePath(name));
        }
        ASSERT_EQ(storedCount(), 0);
        client.calls.clear();
    }
}

TEST_F(TQmessengerReceiptTest, ARepeatIsAcceptedAndItsBundleDeleted) {
    // The same bytes are delivered twice, each time with the bundle in them, so the second bundle
    // has to be received before the message can be recognised as a repeat.
    const QByteArray mail = withBundle(*fromBen(QStringLiteral("b1")));
    EXPECT_EQ(NodeFixture::receive(mail), kOK);
    EXPECT_EQ(NodeFixture::receive(mail), kOK) << "a resent copy is accepted";
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(bundles().size(), 1) << "the repeat's bundle is gone, the first copy's stays";
}

} // namespace
} // namespace pax

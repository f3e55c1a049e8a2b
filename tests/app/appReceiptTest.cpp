// What peers send, as the program started through its own start-up reads it.

#include "core/SerializableStuff.h"
#include "messenger/TQenvelope.h"
#include "messenger/TQfileAttacher.h"
#include "messenger/VKfHash.h"
#include "messenger/attachmentsCatalog.h"
#include "net/TQencryptionStandard.h"
#include "net/TQmessage.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/PXTmessenger.h"
#include "storage/storedHash.h"
#include "tests/app/AppFixture.h"
#include "tests/net/RecordingSenderClient.h"
#include "tests/node/NodeFixture.h"

#include <QFile>
#include <QTest>

namespace pax::testing {
namespace {

class AppReceipt : public AppFixture {};

TEST_F(AppReceipt, EveryRecordTypeAPeerCanSendIsKnownAfterTheStartUp) {
    // The lookups below depend on what start-up has made known, so the program has to be started
    // first.
    start();
    const struct {
        const char* type;
        const char* carriedIn;
    } sent[] = {
        {"TQdest", "name lists"},
        {"attachmentsCatalog", "the catalog of attached files"},
        {"status", "status choices"},
        {"TextAttributes", "the main settings"},
        {"notifyParams", "the main settings"},
        {"stus", "the main settings"},
    };
    for (const auto& [type, carriedIn] : sent) {
        EXPECT_NE(SerializableStuff::NewSerializableObject(QString::fromLatin1(type)), nullptr)
            << type << ", in " << carriedIn;
    }
}

// Ben's node on 127.0.0.2, with the program's default pass phrase, sends Ann's program a mail
// with a file.
TEST_F(AppReceipt, AMailWithAFileIsStoredWithItsCatalogAndCountsItsEnclosures) {
    app& program = start();
    const QString benFolder = QDir(home.path()).filePath(QStringLiteral("ben"));
    FakeNodeContext benSide(QStringLiteral("127.0.0.2"));
    benSide.machine->addAddress("127.0.0.2", "255.0.0.0");
    FakeNodeClient benClient;
    benClient.netPass = QStringLiteral("quinbelt");
    TQnode ben(nodeParameters(QStringLiteral("Ben"), benFolder, port), &benClient, benSide);
    // Both ends must hold the same pass phrase, or Ann's program could not read what Ben sends.
    ben.setCrypter(std::make_shared<TQencryptionStandard>(benClient.netPass));
    // Gives Ben the address behind the name Ann, already marked available, before he sends to her
    // by that name.
    ben.destinationList()->addTCPIP("Ann", "127.0.0.1", true, QString(), "2.0.1", QString(), true);

    QDir().mkpath(QDir(benFolder).filePath(QStringLiteral("attachments")));
    QFile minutes(QDir(benFolder).filePath(QStringLiteral("minutes.txt")));
    ASSERT_TRUE(minutes.open(QIODevice::WriteOnly));
    minutes.write(QByteArray("agreed: lunch at one\n").repeated(100));
    // Closing flushes the 2100 bytes (100 lines of 21) to disk before the attacher is given the
    // file by its name.
    minutes.close();
    TQfileAttacher attacher(nullptr);
    attacher.add(minutes.fileName());
    const auto mail =
        ben.makeIDMessage(QStringLiteral("m1"), {"Ann"}, QStringLiteral("minutes"), &attacher);
    // Checked before sending, so that a catalog missing from the start is told apart from one lost
    // on the way.
    ASSERT_TRUE(mail->defined(QStringLiteral("encsCat")));
    const auto sender = std::make_shared<RecordingSenderClient>();
    ben.sendMessage(*mail, {"Ann"}, nullptr, sender);
    // Both ends run in this process, so the wait must keep the event loop turning for the mail to
    // travel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender->finished.size() == 1; }, 30000));
    EXPECT_EQ(sender->finished.front().error, "");

    const auto envelope =
        program.messenger()->envelopeStore().get(QStringLiteral("m1")).objectAs<TQenvelope>();
    // The envelope and the message are kept in two stores under the same id, m1, and both must
    // have arrived.
    ASSERT_NE(envelope, nullptr);
    EXPECT_GT(envelope->enclosures, 0);
    const auto stored = program.messenger()->messageStore().getM(QStringLiteral("m1"));
    ASSERT_NE(stored, nullptr);
    const auto catalog = stored->get(QStringLiteral("encsCat")).objectAs<attachmentsCatalog>();
    ASSERT_NE(catalog, nullptr);
    // The catalog keeps the file's name in a packed form under the key 0, so it is unpacked before
    // the comparison.
    EXPECT_EQ(attachmentsCatalog::unpackName(catalog->getFileName(QStringLiteral("0"))),
              "minutes.txt");
    ben.close();
}

} // namespace
} // namespace pax::testing

// Mail and status changes between the program in the test process (Ann, 127.0.0.1) and other
// users' programs, each started by the program's own start-up: Ben and Srv in this process too
// (127.0.0.2), whose stores and windows a test can reach, and Cal as a program of his own
// (127.0.0.3). They know one another from the directories written before the start.

#include "core/Dictionary.h"
#include "messenger/TQenvelope.h"
#include "messenger/TQfileAttacher.h"
#include "messenger/VKfHash.h"
#include "net/TQencryptionHeader.h"
#include "net/TQencryptionStandard.h"
#include "net/TQmessage.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/nodeLayer.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "settings/VKnetworking.h"
#include "storage/storedHash.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"
#include "tests/net/FakeNode.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/ui_main/app/ProgramInThisProcess.h"
#include "ui/main/windowMain.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTcpSocket>
#include <QTest>

namespace pax::testing {
namespace {

const QStringList kMails = {QStringLiteral("m-bundle"), QStringLiteral("m-message"),
                            QStringLiteral("m-envelope")};

// A test calls writeDirectories first, then startAnn, and only then startSecond or cal.start(),
// because the directories must be in place before a program starts and the second program is
// handed Ann's running one. Program describes a peer by its name, address number and folder;
// ProgramInThisProcess runs such a peer inside the test process.
class MailAcrossPrograms : public AppFixture {
protected:
    explicit MailAcrossPrograms(const QString& secondName = QStringLiteral("Ben"))
        : second(secondName, 2, port, homes.path()) {
        // Peers compare dates as texts: the programs' clocks and this one's agree on the digits.
        clock.setUtcSeconds(QDateTime::currentSecsSinceEpoch());
        initializeNodeLayer(nullptr);
        // The settings go to the three data folders before any program runs. With the UDP scan and
        // the rendezvous off, the programs have to find one another through the directories the
        // test wrote.
        for (const QString& folder : {dataFolder(), second.dataFolder(), cal.dataFolder()}) {
            VKnetworking settings(folder);
            settings.setSave(QStringLiteral("useUDPscan"), Variant(false));
            settings.setSave(QStringLiteral("useRendezvous"), Variant(false));
        }
    }

    // Ann's directory, and each peer's, before anybody starts.
    void writeDirectories(const QList<ListedUser>& anns,
                          const QList<std::pair<Program*, QList<ListedUser>>>& peers) {
        writeDirectory(QDir(storageFolder()).filePath(QStringLiteral("Paxtell 2 users")), anns,
                       clock);
        for (const auto& [peer, users] : peers) {
            peer->writeDirectory(users, clock);
        }
    }
    // Ann's program here, with her alerts written down and, when given, her own disk.
    app& startAnn(std::shared_ptr<Files> disk = nullptr) {
        // A null disk leaves the files member empty, so the program uses its ordinary files. The
        // alert callback keeps only the error text, in the order shown, so a test can compare the
        // whole list.
        appEnvironment made = environment();
        made.files = std::move(disk);
        made.showAlert = [this](qint32, const QString& error, const QString&) {
            alerts.append(error);
        };
        program = std::make_unique<app>(made);
        program->Event_Open();
        // Tests look for refusal and forwarding lines in the log file, so the level is set before
        // any mail or status is sent.
        program->theLog()->logLevel = 5;
        return *program;
    }
    // The second user's program here, on the disk given.
    app& startSecond(std::shared_ptr<Files> disk = nullptr) {
        appEnvironment shared = environment();
        shared.files = std::move(disk);
        // Ann's program is dereferenced here, so startAnn must have run before.
        app& started = secondInHere.start(shared, *program);
        return started;
    }
    // Gives false for an unknown name as well as for a user known but not available, so a wait on
    // it also covers the time before the entry exists.
    bool availableAt(const app& where, const QString& name) const {
        const auto entry = where.node()->destinationList()->destination(name);
        return entry && entry->isAvailable();
    }
    // Reads the whole log file afresh at each call, so a check sees what was written up to now. A
    // file that can't be opened gives an empty text, which fails a contains() check instead of
    // stopping the test.
    QString logText() const {
        QFile file(program->theLog()->file);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A folder that doesn't exist gives an empty list too, so an emptiness check also holds when
    // nothing ever created the folder.
    static QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
    // Ann's mail with one attached file to the user, kept by her (folder 2) once delivered.
    void sendMailWithFile(const QString& id, const QString& to) {
        // Repeated calls rewrite the same out/report.txt; mails sent in a row differ by their id,
        // not by their attachment.
        const QString file = QDir(home.path()).filePath(QStringLiteral("out/report.txt"));
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(20000, 'r'));
        // Closing writes out what QFile still buffers, so the attacher finds the full 20000 bytes
        // on disk.
        out.close();
        TQfileAttacher attacher(nullptr);
        attacher.add(file);
        Dictionary extras;
        extras.setValue(QStringLiteral("VKtype"), QStringLiteral("mail"));
        program->messenger()->send(id, QStringLiteral("Subject: the report\rhere it is"), {to},
                                   nullptr, &attacher, &extras, 2);
    }
    // Ann's mail "m1" with a file, as Ben's program stored it; null when it never came.
    std::shared_ptr<TQmessage> mailWithFileAtBen();
    // Null as long as Ben's store holds no envelope of that id, which lets a test wait for the
    // arrival of a mail by polling this.
    std::shared_ptr<TQenvelope> envelopeAtBen(const QString& id) const {
        return secondInHere.program()->messenger()->envelopeStore().get(id).objectAs<TQenvelope>();
    }
    // The user's entry as the peer's directory file holds it now, "status/date".
    static QString statusAt(const Program& peer, const QString& user) {
        // Reads the file and not the memory of a program, so it serves for Cal too, who runs in
        // another process. The result looks like "Out/" followed by the date, and is empty when
        // the file has no entry for the user.
        const auto entry = peer.entryInFile(user);
        return entry ? entry->getData(rosterKeys::status) + u'/' + entry->getData(rosterKeys::date)
                     : QString();
    }

    // Must stay declared before second and cal: both are built from its path, and being destroyed
    // after them it keeps their folders on disk until they are gone.
    QTemporaryDir homes;
    QStringList alerts;
    // Ben, or the server Srv: the second program in this process.
    Program second;
    Program cal{QStringLiteral("Cal"), 3, port, homes.path()};
    // Destroyed before the fixture's program.
    ProgramInThisProcess secondInHere{second};
};

// The test has two halves. First Ben's disk refuses a different write for each of the three mails,
// and he must tell Ann so and keep nothing. Then the disk recovers and Ann's clock moves on, and
// the same three mails must arrive once each without the test sending them again.
TEST_F(MailAcrossPrograms, MailIsTakenOnlyOnceStoredWholeAndTheSenderSendsItAgainLater) {
    writeDirectories({{"Ann", "127.0.0.1"}, {"Ben", "127.0.0.2"}},
                     {{&second, {{"Ann", "127.0.0.1"}, {"Ben", "127.0.0.2"}}}});
    // Ben's disk is full for the first bundle, and for one message's file and another's envelope.
    const auto bensDisk = std::make_shared<FaultInjectingFiles>();
    const QDir bensData(second.dataFolder());
    bool bundlesFail = false;
    QSet<QString> failingFiles = {QStringLiteral("m-message"), QStringLiteral("m-envelope")};
    // Ben runs in this process, so the test steers his disk by changing the captured variables. A
    // write into the attachments folder obeys bundlesFail whatever its file name; a write
    // elsewhere fails when its file name is one of the ids in failingFiles.
    bensDisk->fullAt = [&](const QString& path) {
        const QFileInfo written(path);
        if (written.dir().dirName() == QLatin1String("attachments")) {
            return bundlesFail;
        }
        return failingFiles.contains(written.fileName());
    };
    startAnn();
    app& ben = startSecond(bensDisk);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return availableAt(*program, QStringLiteral("Ben")); }, 30000));

    // A wait above zero means that Ann has recorded a refusal of this mail by Ben and is holding
    // back her next try.
    const auto refused = [&](const QString& id) {
        return program->messenger()->refusals().waitOf(id, QStringLiteral("Ben")) > 0;
    };
    bundlesFail = true;
    sendMailWithFile(QStringLiteral("m-bundle"), QStringLiteral("Ben"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused(QStringLiteral("m-bundle")); }, 30000));
    // Cleared only after m-bundle has been refused, or that mail could get through. It must be
    // cleared before the next two are sent, so that their bundles can be written and the failure
    // comes from their own files.
    bundlesFail = false;
    for (const QString& id : failingFiles) {
        sendMailWithFile(id, QStringLiteral("Ben"));
    }
    for (const QString& id : failingFiles) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return refused(id); }, 30000)) << id.toStdString();
        EXPECT_TRUE(logText().contains(
            QStringLiteral("Refused message %1 from Ann: it could not be stored").arg(id)))
            << logText().toStdString();
    }
    // Nothing of the three stayed with Ben.
    EXPECT_EQ(ben.messenger()->messageStore().len(), 0);
    // The disk accepted bundles for the last two mails, so a bundle written for either of them
    // must have been removed again when the mail was refused.
    EXPECT_TRUE(filesIn(bensData.filePath(QStringLiteral("attachments"))).isEmpty());
    for (const QString& id : kMails) {
        EXPECT_TRUE(ben.messenger()->envelopeStore().get(id).isNil()) << id.toStdString();
        // Ann's stored copy is what her later try sends, so a refusal must not cost her the
        // message.
        EXPECT_TRUE(program->messenger()->messageStore().defined(id))
            << "Ann keeps her copy of " << id.toStdString();
    }

    // The disk has room again; Ann's next try, once her back-off has passed, brings all three.
    failingFiles.clear();
    // The test clock stands still unless moved, so the back-off can't run out during the checks
    // above. One second more than the first wait puts Ann just past it.
    clock.advanceSeconds(TQrefusalBackoff::firstWait + 1);
    const auto arrived = [&] {
        for (const QString& id : kMails) {
            if (!ben.messenger()->envelopeStore().get(id).objectAs<TQenvelope>()) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(arrived, 60000));
    // Exactly three messages and three bundles: a mail that was refused and then sent again must
    // not be stored twice.
    EXPECT_EQ(ben.messenger()->messageStore().len(), 3);
    EXPECT_EQ(filesIn(bensData.filePath(QStringLiteral("attachments"))).size(), 3);
    for (const QString& id : kMails) {
        const auto stored = ben.messenger()->messageStore().getM(id);
        ASSERT_NE(stored, nullptr) << id.toStdString();
        EXPECT_EQ(stored->get("orig").toText(), "Ann");
    }
}

// Ann's mail "m1" with a file, as Ben's program stored it; null when it never came.
std::shared_ptr<TQmessage> MailAcrossPrograms::mailWithFileAtBen() {
    // Writes the directories and starts both programs itself, so a test calls it once and starts
    // nothing beforehand. It uses EXPECT because ASSERT works only in functions returning void;
    // after a wait that timed out it runs on, and the caller's check for null ends the test.
    writeDirectories({{"Ann", "127.0.0.1"}, {"Ben", "127.0.0.2"}},
                     {{&second, {{"Ann", "127.0.0.1"}, {"Ben", "127.0.0.2"}}}});
    startAnn();
    app& ben = startSecond();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return availableAt(*program, QStringLiteral("Ben")); }, 30000));
    sendMailWithFile(QStringLiteral("m1"), QStringLiteral("Ben"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return envelopeAtBen(QStringLiteral("m1")) != nullptr; }, 30000));
    return ben.messenger()->messageStore().getM(QStringLiteral("m1"));
}

TEST_F(MailAcrossPrograms, AMailWithAttachmentsArrivesWithItsCatalog) {
    const auto stored = mailWithFileAtBen();
    ASSERT_NE(stored, nullptr);
    // The message must keep both the enclosures and their catalog after storing, and the envelope
    // must count at least one enclosure.
    EXPECT_TRUE(stored->defined(QStringLiteral("encs")));
    EXPECT_TRUE(stored->defined(QStringLiteral("encsCat"))) << "the catalog is kept";
    EXPECT_GT(envelopeAtBen(QStringLiteral("m1"))->enclosures, 0);
}

TEST_F(MailAcrossPrograms, ARepeatOfAMailWithAttachmentsLeavesNoBundle) {
    ASSERT_NE(mailWithFileAtBen(), nullptr);
    const QString attachments = QDir(second.dataFolder()).filePath(QStringLiteral("attachments"));
    // One bundle from the first delivery is the baseline; a repeat that left its own behind would
    // make it two.
    ASSERT_EQ(filesIn(attachments).size(), 1);

    // Ann sends her copy again, as a sender whose reply was lost does.
    const auto again = program->messenger()->messageStore().getM(QStringLiteral("m1"));
    ASSERT_NE(again, nullptr);
    const QStringList before = filesIn(program->node()->attachmentsFolder());
    // Goes straight to the node with the stored message, so the repeat carries the same id "m1"
    // that Ben has already, where a new mail would have its own.
    program->node()->sendMessage(*again, {QStringLiteral("Ben")}, nullptr, {});
    // An empty queue means that Ann's node is done with the repeat, so the folders are compared
    // after the send and not during it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program->node()->sendQ()->isEmpty(); }, 30000));
    EXPECT_EQ(secondInHere.program()->messenger()->messageStore().len(), 1) << "kept once";
    EXPECT_EQ(filesIn(attachments).size(), 1) << "the repeat's bundle is not left behind";
    EXPECT_EQ(filesIn(program->node()->attachmentsFolder()), before);
}

// The second program is the server Srv.
class ServerAcrossPrograms : public MailAcrossPrograms {
protected:
    ServerAcrossPrograms() : MailAcrossPrograms(QStringLiteral("Srv")) {}
};

// Ann's direct send to Cal has to fail while the server, which gets the same change, can reach
// him. Cal's status file then shows whether the server passed the change on.
TEST_F(ServerAcrossPrograms, AStatusChangeTheServerAlsoReceivedIsPassedOnWhenTheDirectSendFails) {
    // Ann has Cal at an address where nobody listens; the server Srv knows where he is.
    VKnetworking(second.dataFolder()).setSave(QStringLiteral("server"), Variant(true));
    writeDirectories({{"Ann", "127.0.0.1"}, {"Srv", "127.0.0.2", true, "s"}, {"Cal", "127.0.0.9"}},
                     {{&second, {{"Ann", "127.0.0.1"}, {"Srv", "127.0.0.2"}, {"Cal", "127.0.0.3"}}},
                      {&cal, {{"Srv", "127.0.0.2", true, "s"}, {"Cal", "127.0.0.3"}}}});
    startAnn();
    app& srv = startSecond();
    cal.start();
    ASSERT_TRUE(cal.process().waitForStarted(10000));
    // The server must see Cal as available as well, or it would have nobody to pass the change to.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return availableAt(*program, "Srv") && availableAt(srv, "Cal"); }, 30000));

    // Peers take a status only when its date is later than the one they hold, so the clock moves
    // past the second in which the programs started.
    clock.advanceSeconds(60);
    program->theMainWin()->sendStatus(QStringLiteral("Ann"), QStringLiteral("Out"), QString(),
                                      false);
    // The clock hasn't moved since the status was sent, so this is the date the change carries.
    const QString date = rosterDateText(clock.utcSeconds());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statusAt(cal, QStringLiteral("Ann")) == QStringLiteral("Out/") + date; },
        30000))
        << "Cal has " << statusAt(cal, QStringLiteral("Ann")).toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("Arrival from Ann for forwarding to Cal")))
        << "through the server, not from its next name list";
    // Cal is a separate process, so a crash there would not fail this test by itself; his state is
    // checked last.
    EXPECT_EQ(cal.process().state(), QProcess::Running);
}

TEST_F(MailAcrossPrograms, TwoStatusChangesWithinOneSecondBothReachThePeers) {
    writeDirectories({{"Ann", "127.0.0.1"}, {"Ben", "127.0.0.2"}, {"Cal", "127.0.0.3"}},
                     {{&cal, {{"Ann", "127.0.0.1"}, {"Cal", "127.0.0.3"}}}});
    startAnn();
    cal.start();
    ASSERT_TRUE(cal.process().waitForStarted(10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !statusAt(cal, QStringLiteral("Ann")).isEmpty(); }, 30000));

    // A mis-click corrected at once: Ann's clock shows the same second for both.
    program->theMainWin()->sendStatus(QStringLiteral("Ann"), QStringLiteral("Vacation"), QString(),
                                      false);
    program->theMainWin()->sendStatus(QStringLiteral("Ann"), QStringLiteral("Out"), QString(),
                                      false);
    // The clock stands at one second for both changes, and a peer ignores a date that isn't later
    // than the one it has. The second change must therefore be dated ahead of the clock, and Ann's
    // own entry shows the date it got.
    const QString own =
        program->node()->destinationList()->destination("Ann")->getData(rosterKeys::date);
    EXPECT_TRUE(isLaterRosterDate(own, rosterDateText(clock.utcSeconds())));
    // Status and date must match together: the last choice wins at Cal, under the same date that
    // Ann holds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statusAt(cal, QStringLiteral("Ann")) == QStringLiteral("Out/") + own; },
        30000))
        << "Cal has " << statusAt(cal, QStringLiteral("Ann")).toStdString();
}

TEST_F(MailAcrossPrograms, AStatusChangeThatCannotBeStoredIsToldToTheUser) {
    writeDirectories({{"Ann", "127.0.0.1"}, {"Ben", "127.0.0.2"}}, {});
    const auto annsDisk = std::make_shared<FaultInjectingFiles>();
    bool full = false;
    // Only files directly inside a folder named "messages" fail, and only once full is set. The
    // start-up before that runs on a working disk.
    annsDisk->fullAt = [&](const QString& path) {
        return full && QFileInfo(path).dir().dirName() == QLatin1String("messages");
    };
    startAnn(annsDisk);
    full = true;
    // Two failures in a row, so that the check below can tell one alert for both from one alert
    // each.
    for (const char* status : {"Out", "Vacation"}) {
        program->theMainWin()->sendStatus(QStringLiteral("Ann"), QString::fromLatin1(status),
                                          QString(), false);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 30000));
    // A second alert could still come after the first one ended the wait; this gives it time to
    // show up before the list is compared.
    QTest::qWait(100);
    EXPECT_EQ(alerts, QStringList{QStringLiteral(
                          "A status change could not be saved, so it was not sent to the others.")})
        << "one alert for the failures in a row";
    // A change that couldn't be saved must leave neither a message nor an envelope that might be
    // sent later.
    EXPECT_EQ(program->messenger()->messageStore().len(), 0);
    EXPECT_EQ(program->messenger()->envelopeStore().len(), 0);
}

TEST_F(MailAcrossPrograms, AReceivedStatusThatCannotBeSavedIsRefusedAndSaid) {
    writeDirectories({{"Ann", "127.0.0.1"}, {"Ben", "127.0.0.2"}}, {});
    startAnn();
    TQdestinationList& directory = *program->node()->destinationList();
    const auto disk = std::make_shared<FaultInjectingFiles>();
    disk->fullAt = [](const QString&) { return true; };
    // Set only after the start and only on the directory, so the rest of the program keeps its
    // working files and the failure is limited to saving the roster.
    directory.setFiles(disk);

    FakeNode ben;
    ben.name = QStringLiteral("Ben");
    // The test builds Ben's update by hand and plays his program over a plain socket, which lets
    // it read the exact reply to a status change.
    TQmessage update(QStringLiteral("msg"), ben, QStringLiteral("Ann"), clock);
    // Five seconds ahead of the clock, so the date is later than what Ann's directory holds and
    // the update counts as new.
    const QString date = rosterDateText(clock.utcSeconds() + 5);
    for (const auto& [key, value] :
         QList<std::pair<QString, QString>>{{"id", "u1"},
                                            {"orig", "Ben"},
                                            {"VKtype", "ctrl"},
                                            {"VKctrlType", "settingsByName"},
                                            {"PXTname", "Ben"},
                                            {"PXTstatus", "Out"},
                                            {"PXTstatusNotesDate", date}}) {
        update.set(key, value);
    }
    QByteArray plain;
    // The encoded message comes as a list of items; their texts joined in order are the bytes to
    // encrypt.
    for (const TQmessageItem& item : update.buildEncodedMessage(QString(), false)) {
        plain += item.text;
    }
    const TQencryptionStandard crypter(QStringLiteral("quinbelt")); // the default pass phrase
    // Opens a new connection at each call, so the second call is a true repeat of the same update.
    // The request is written before the connection stands, which QTcpSocket allows by buffering
    // it. The reply grows while qWaitFor runs the event loop, and it is complete at the line
    // holding a single dot.
    const auto send = [&] {
        QTcpSocket peer;
        QByteArray reply;
        QObject::connect(&peer, &QTcpSocket::readyRead, [&] { reply += peer.readAll(); });
        peer.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        peer.write(TQencryptionHeader::build(crypter) + crypter.encryptForSend(plain));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply.endsWith("\r\n.\r\n"); }, 30000));
        return reply;
    };

    // Ben keeps his copy and sends it again later.
    EXPECT_EQ(send(), "- unable to store message\r\n.\r\n");
    // The directory in memory has taken the status although the file could not be written. The
    // repeat therefore brings nothing new, yet it has to lead to a save before Ann may accept it.
    EXPECT_EQ(directory.destination(QStringLiteral("Ben"))->getData(rosterKeys::status), "Out");
    EXPECT_TRUE(logText().contains(QStringLiteral("\tfileHash\tcould not write Paxtell 2 users")))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("could not be saved; the sender was told")));

    // Taken already, the copy sent again is answered "+" only once the change is on disk.
    disk->fullAt = {};
    // Now the same bytes are accepted, because the save that failed before goes through.
    EXPECT_EQ(send(), "+\r\n.\r\n");
    const QTemporaryDir scratch;
    // A second directory object reads the same users file from disk, so the check can't be met by
    // what the running program holds in memory. Its other two files lie in a scratch folder, apart
    // from Ann's.
    const TQdestinationList onDisk(
        QDir(storageFolder()).filePath(QStringLiteral("Paxtell 2 users")),
        scratch.filePath(QStringLiteral("dn")), scratch.filePath(QStringLiteral("notes")), nullptr);
    const auto saved = onDisk.destination(QStringLiteral("Ben"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->getData(rosterKeys::status), "Out");
}

} // namespace
} // namespace pax::testing

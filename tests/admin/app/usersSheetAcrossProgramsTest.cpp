// The Users sheet of the program in the test process (Ann, 127.0.0.1) reaching the whole
// programs of Ben and Cal on 127.0.0.2 and .3, who know one another only from the directories
// written before the start. Dan is known to all three and off line.

#include "controls/ListBoxSelectAllable.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/nodeLayer.h"
#include "tests/admin/app/UsersSheetDriver.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"
#include "ui/admin/WindowUsers.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace pax::testing {
namespace {

class UsersSheetAcrossPrograms : public AppFixture {
protected:
    UsersSheetAcrossPrograms() {
        // Deletions are recorded at the sheet's time; one the programs take for today.
        clock.setUtcSeconds(QDateTime::currentSecsSinceEpoch());
        // The directories are written before any program starts.
        initializeNodeLayer(nullptr);
        names.name = QStringLiteral("Ann");
        const QList<ListedUser> everyone = {{"Ann", "127.0.0.1"},
                                            {"Ben", "127.0.0.2"},
                                            {"Cal", "127.0.0.3"},
                                            {"Dan", "127.0.0.4", false}};
        for (Program* peer : {&ben, &cal}) {
            peer->turnOffUDPandBonjour();
            peer->writeDirectory(everyone, clock);
        }
        VKnetworking settings(dataFolder());
        settings.setSave(QStringLiteral("useUDPscan"), Variant(false));
        settings.setSave(QStringLiteral("useRendezvous"), Variant(false));
        writeDirectory(QDir(storageFolder()).filePath(QStringLiteral("Paxtell 2 users")), everyone,
                       clock);
    }

    void startAll() {
        start();
        ben.start();
        cal.start();
        ASSERT_TRUE(ben.process().waitForStarted(10000));
        ASSERT_TRUE(cal.process().waitForStarted(10000));
        for (const Program* peer : {&ben, &cal}) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return listens(peer->address()); }, 30000));
        }
    }
    bool listens(const QString& address) {
        QTcpSocket probe;
        probe.connectToHost(address, port);
        return probe.waitForConnected(200);
    }

    TQdestinationList& directory() { return *program->node()->destinationList(); }
    // The program's directory and deleted names as its files hold them now.
    static std::unique_ptr<TQdestinationList> filesOf(const Program& peer) {
        const QDir data(peer.dataFolder());
        return std::make_unique<TQdestinationList>(
            peer.directoryFile(), data.filePath(QStringLiteral("deleted names")),
            QDir(peer.storageFolder()).filePath(QStringLiteral("read notes")), nullptr);
    }

    QTemporaryDir homes;
    Program ben{QStringLiteral("Ben"), 2, port, homes.path()};
    Program cal{QStringLiteral("Cal"), 3, port, homes.path()};
};

TEST_F(UsersSheetAcrossPrograms, ADeletedUserLeavesEveryDirectoryAndTheDeletionIsRecorded) {
    startAll();
    ASSERT_TRUE(directory().destination("Dan"));
    for (const Program* peer : {&ben, &cal}) {
        ASSERT_TRUE(filesOf(*peer)->destination("Dan"));
    }
    ASSERT_TRUE(chooseUsers(*program, [&](WindowUsers& sheet) {
        sheet.users()->selectRow(rowOf(sheet, "Dan"));
        sheet.deleteButton()->click();
        sheet.okButton()->click();
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !directory().destination("Dan"); }, 30000));
    for (const Program* peer : {&ben, &cal}) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto files = filesOf(*peer);
                return !files->destination("Dan") && files->deletedNames().deletionTime("Dan") > 0;
            },
            30000))
            << peer->address().toStdString();
        EXPECT_TRUE(filesOf(*peer)->destination("Ann")) << "nobody else goes";
    }
    EXPECT_EQ(ben.process().state(), QProcess::Running);
    EXPECT_EQ(cal.process().state(), QProcess::Running);
}

TEST_F(UsersSheetAcrossPrograms, AnUncheckedProxyBoxReachesThePeerAsTheOwnList) {
    startAll();
    ASSERT_TRUE(filesOf(ben)->destination("Ann")->getData("p").isEmpty());
    ASSERT_TRUE(chooseUsers(*program, [&](WindowUsers& sheet) {
        sheet.users()->item(rowOf(sheet, "Ben"), WindowUsers::kProxy)->setCheckState(Qt::Unchecked);
        sheet.okButton()->click();
    }));
    ASSERT_EQ(directory().destination("Ann")->getData("p"), "Ben");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto ann = filesOf(ben)->destination("Ann");
            return ann && ann->getData("p") == "Ben";
        },
        30000));
}

} // namespace
} // namespace pax::testing

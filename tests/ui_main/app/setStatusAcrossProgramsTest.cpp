// The Set Status dialog of the program in this process (Ann, 127.0.0.1) reaching the whole
// programs of Ben and Cal on 127.0.0.2 and .3, who find Ann and each other by scanning
// 127.0.0.1-3 (no UDP, no Bonjour, no directory written beforehand).

#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/nodeLayer.h"
#include "roster/rosterData.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"
#include "ui/main/windowSetStatus.h"

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QTest>

namespace pax::testing {
namespace {

class SetStatusAcrossPrograms : public AppFixture {
protected:
    SetStatusAcrossPrograms() {
        // Peers compare dates as texts: the programs' own clocks and this one's must agree on
        // the number of digits.
        clock.setUtcSeconds(QDateTime::currentSecsSinceEpoch());
        initializeNodeLayer(nullptr);
        const QString ranges = QStringLiteral("127.0.0.1-3:%1:t=Lab").arg(port);
        for (const QString& folder : {ben.dataFolder(), cal.dataFolder(), dataFolder()}) {
            VKnetworking settings(folder);
            settings.setSave(QStringLiteral("useUDPscan"), Variant(false));
            settings.setSave(QStringLiteral("useRendezvous"), Variant(false));
            settings.setSave(QStringLiteral("IPscanningActive"), Variant(true));
            settings.setSave(QStringLiteral("IPscanningRangeList"), Variant(ranges));
        }
    }

    TQdestinationList& directory() { return *program->node()->destinationList(); }
    bool availableHere(const QString& name) {
        const auto entry = directory().destination(name);
        return entry && entry->isAvailable();
    }
    // Ann's entry as the peer's directory file holds it now, "status/notes/date".
    static QString annAt(const Program& peer) {
        if (!QFileInfo::exists(peer.directoryFile())) {
            return {};
        }
        const QDir scratch(peer.storageFolder());
        const TQdestinationList files(peer.directoryFile(),
                                      scratch.filePath(QStringLiteral("read dn")),
                                      scratch.filePath(QStringLiteral("read notes")), nullptr);
        const auto ann = files.destination(QStringLiteral("Ann"));
        return ann ? ann->getData(rosterKeys::status) + u'/' + ann->getData(rosterKeys::notes) +
                         u'/' + ann->getData(rosterKeys::date)
                   : QString();
    }

    QTemporaryDir homes;
    Program ben{QStringLiteral("Ben"), 2, port, homes.path()};
    Program cal{QStringLiteral("Cal"), 3, port, homes.path()};
};

TEST_F(SetStatusAcrossPrograms, TheStatusAndNoteReachBothPeersWithAnnsDate) {
    start();
    ben.start();
    cal.start();
    ASSERT_TRUE(ben.process().waitForStarted(10000));
    ASSERT_TRUE(cal.process().waitForStarted(10000));
    // Their first scans, a second after their starts, find Ann and each other.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return availableHere("Ben") && availableHere("Cal"); }, 30000));

    clock.advanceSeconds(60);
    int shown = 0;
    program->runSetStatusDialog = [&](windowSetStatus& dialog) {
        ++shown;
        EXPECT_TRUE(dialog.canUpdate());
        dialog.status_cb()->setEditText(QStringLiteral("Lunch"));
        dialog.notesCanUpdate_txt()->setPlainText(QStringLiteral("back at 2"));
        dialog.OK_but()->click();
    };
    ASSERT_TRUE(program->showUpdateStatus);
    program->showUpdateStatus(QStringLiteral("Ann"));
    ASSERT_EQ(shown, 1);
    const auto own = directory().destination(QStringLiteral("Ann"));
    const QString date = own->getData(rosterKeys::date);
    ASSERT_EQ(date, rosterDateText(clock.utcSeconds()));
    const QString expected = QStringLiteral("Lunch/back at 2/") + date;

    for (const Program* peer : {&ben, &cal}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return annAt(*peer) == expected; }, 30000))
            << peer->address().toStdString() << " has " << annAt(*peer).toStdString();
    }
    EXPECT_EQ(ben.process().state(), QProcess::Running);
    EXPECT_EQ(cal.process().state(), QProcess::Running);
}

} // namespace
} // namespace pax::testing

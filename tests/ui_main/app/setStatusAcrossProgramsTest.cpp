// The Set Status dialog of the program in this process (Ann, 127.0.0.1) reaching Ben's program on
// 127.0.0.2, a second one in this process whose main window the test reads, and Cal's whole
// program on 127.0.0.3. They find each other by scanning 127.0.0.1-3 (no UDP, no Bonjour, no
// directory written beforehand).

#include "messenger/messengerLayer.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/rosterData.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"
#include "tests/ui_main/app/ProgramInThisProcess.h"
#include "ui/main/DestStatusStuff.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/listCells.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowSetStatus.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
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
        initializeMessengerLayer(nullptr);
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
    // Ann's row in Ben's roster list as shown, "status/name/notes/date"; empty without one.
    QStringList annShownByBen() const {
        const lbKnownCell& list = *benInHere.program()->theMainWin()->users();
        for (int row = 0; row < list.rowCount(); ++row) {
            if (listCells::text(list, row, windowMain::kColumnName) == QStringLiteral("Ann")) {
                QStringList cells;
                for (const int column : {windowMain::kColumnStatus, windowMain::kColumnName,
                                         windowMain::kColumnNotes, windowMain::kColumnDate}) {
                    cells.append(listCells::text(list, row, column));
                }
                return cells;
            }
        }
        return {};
    }
    // Ben's Tools > Export, answered with a file of the temporary folder; the file's lines.
    QStringList exportedByBen() {
        const QString answer = QDir(homes.path()).filePath(QStringLiteral("roster.txt"));
        windowMain& window = *benInHere.program()->theMainWin();
        window.saveDialogSeam = [&](QFileDialog& dialog) {
            dialog.selectFile(answer);
            dialog.QDialog::accept(); // without the dialog's own checks
        };
        // The menu bar acts on the front window: Ben's, as when he clicks it.
        window.show();
        window.activateWindow();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10000));
        EXPECT_TRUE(benInHere.program()->menuBar()->choose(QStringLiteral("ToolsExport")));
        QFile file(answer);
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList();
    }
    // Ann's entry as the peer's directory file holds it now, "status/notes/date".
    static QString annAt(const Program& peer) {
        const auto ann = peer.entryInFile(QStringLiteral("Ann"));
        return ann ? ann->getData(rosterKeys::status) + u'/' + ann->getData(rosterKeys::notes) +
                         u'/' + ann->getData(rosterKeys::date)
                   : QString();
    }

    QTemporaryDir homes;
    Program ben{QStringLiteral("Ben"), 2, port, homes.path()};
    Program cal{QStringLiteral("Cal"), 3, port, homes.path()};
    // Destroyed before the fixture's program.
    ProgramInThisProcess benInHere{ben};
};

TEST_F(SetStatusAcrossPrograms, TheStatusAndNoteReachBothPeersWithAnnsDateAndBensRowIsExported) {
    start();
    benInHere.start(environment(), *program);
    ASSERT_FALSE(benInHere.program()->quitRequested());
    ASSERT_EQ(benInHere.program()->node()->myname(), QStringLiteral("Ben")) << "Ben's own home";
    cal.start();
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
    const QStringList row = {QStringLiteral("Lunch"), QStringLiteral("Ann"),
                             QStringLiteral("back at 2"), DestStatusStuff::lastUpdatedText(date)};
    ASSERT_TRUE(QTest::qWaitFor([&] { return annShownByBen() == row; }, 30000))
        << "Ben shows " << annShownByBen().join(u'/').toStdString();
    EXPECT_EQ(cal.process().state(), QProcess::Running);

    const QStringList lines = exportedByBen();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Status\tName\tNotes\tDate"));
    EXPECT_TRUE(lines.contains(row.join(u'\t'))) << lines.join(u'|').toStdString();
}

} // namespace
} // namespace pax::testing

/*
 * Runs the program in the test process and checks which names it accepts, how long the
 * Administration window lives and what its shortcut opens. Both tests begin with
 * startRecordingAlerts, which turns alerts into a list of texts that can be compared. They then
 * put Ben straight into the node's directory, so no second program has to run, and the window is
 * opened only after that.
 */
#include "controls/destsListBox.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/scanTimer.h"
#include "settings/VKnetworking.h"
#include "tests/app/AppFixture.h"
#include "ui/admin/WindowAdmin.h"
#include "ui/admin/WindowScanTimer.h"
#include "ui/main/TQdestsListBoxHandler.h"
#include "ui/main/windowMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

namespace pax::testing {
namespace {

// The Administration window as the running program (Ann) opens it from its main window.
class AdminCommandTest : public AppFixture {
protected:
    // The alert handler is replaced before the program is built, because the environment is moved
    // into it. The handler keeps the error text, its second argument, and drops the rest.
    app& startRecordingAlerts() {
        appEnvironment made = environment();
        made.showAlert = [this](qint32, const QString& error, const QString&) {
            alerts.append(error);
        };
        program = std::make_unique<app>(std::move(made));
        program->Event_Open();
        return *program;
    }
    TQdestinationList& directory() { return *program->node()->destinationList(); }
    // Null when the main window holds no Administration window, which the callers assert against.
    WindowAdmin* openAdmin() {
        program->theMainWin()->setWindowAdminState(true);
        return dynamic_cast<WindowAdmin*>(program->theMainWin()->windowAdmin());
    }

    QStringList alerts;
};

TEST_F(AdminCommandTest, ValidateNameExemptsTheGivenUsersOwnNameInOtherCapitals) {
    startRecordingAlerts();
    directory().addTCPIP("Ben", "127.0.0.9", true, QString(), "2.0.1", QString(), true);
    struct nameCase {
        QString name;
        QString exempt;
        bool accepted;
    };
    // The exemption covers a change of capitals only: with Ben exempt, "BEN" passes but the
    // identical "Ben" is refused. An exemption for Ben does not help "ann", which is Ann's name in
    // other capitals.
    const nameCase cases[] = {
        {"ann", "Ben", false}, // the local user's name is no longer always exempt
        {"ann", "Ann", true},  {"BEN", "Ben", true},   {"Ben", "Ben", false},
        {"Bea", "Ben", true},  {"Be;n", "Ben", false},
    };
    for (const nameCase& c : cases) {
        EXPECT_EQ(program->validateName(c.name, false, c.exempt), c.accepted)
            << c.name.toStdString() << " exempt " << c.exempt.toStdString();
    }
    EXPECT_TRUE(program->validateName("ANN", true)) << "the local user's own, by default";
    EXPECT_FALSE(program->validateName("ben", true));
    // One alert in all: the refusals in the loop passed false and stayed silent, and "ben" with
    // true added this one.
    EXPECT_EQ(alerts, QStringList({"That name is already in use."}));
}

TEST_F(AdminCommandTest, TheMainWindowKeepsOneWindowUntilItClosesAndItsKeyOpensTheScanTimer) {
    startRecordingAlerts();
    // Ben is added as off line, which the refusal in rename mode below depends on.
    directory().addTCPIP("Ben", "127.0.0.9", false, QString(), "2.0.1", QString(), true);
    // A QPointer turns null when the window is destroyed, which lets the test see the deletion
    // later.
    const QPointer<WindowAdmin> first = openAdmin();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    const int ben = first->destsHandler()->getDestRow("Ben");
    EXPECT_GE(ben, 0);
    EXPECT_EQ(openAdmin(), first) << "the open one comes to the front";

    program->networking()->setSave("scheduleScan", Variant(true));
    program->networking()->setSave("scheduleScanTimelength", Variant(qint32(3)));
    program->networking()->setSave("scheduleScanTimeUnit", Variant(qint32(1)));
    // The three settings are saved before the one notice goes out; the timer window must then show
    // length 3 and unit 1 as "3" and "hours".
    program->networking()->notifyClients("scheduleScan");
    QTest::keyClick(&first->dests_lb(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    WindowScanTimer* timer = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        timer = timer ? timer : dynamic_cast<WindowScanTimer*>(window);
    }
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isVisible());
    EXPECT_TRUE(timer->forceScan_chk().isChecked());
    EXPECT_EQ(timer->timeLength_txt().text(), "3");
    EXPECT_EQ(timer->timeUnit_popUp().currentText(), "hours");

    // Rename mode refuses a user who is off with the program's alert.
    first->name_rdb().click();
    first->dests_lb().selectRow(ben);
    EXPECT_EQ(alerts, QStringList({WindowAdmin::kOffOnly}));

    first->close();
    // The main window lets go of it at once, while the object itself may need turns of the event
    // loop to be deleted, hence the wait that follows.
    EXPECT_EQ(program->theMainWin()->windowAdmin(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));
    const QPointer<WindowAdmin> second = openAdmin();
    ASSERT_TRUE(second);

    // Quitting closes it before the node drops the directory it lists.
    if (program->quitRequest()) {
        program->endAfterCleanup();
    }
    // Either a deleted window or a hidden one will do.
    EXPECT_TRUE(!second || !second->isVisible());
}

} // namespace
} // namespace pax::testing

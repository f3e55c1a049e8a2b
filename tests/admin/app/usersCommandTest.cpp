/*
 * Drives the Users sheet inside a started program: each test adds users to the node's directory,
 * opens the sheet through chooseUsers() with a lambda that acts on it while it is modal, and then
 * checks what reached the directory or how the sheet ended. start() has to come first, since
 * directory() goes through the running program's node. A deletion takes effect later than OK, so
 * that test waits in the event loop.
 */
#include "controls/ListBoxSelectAllable.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "tests/admin/app/UsersSheetDriver.h"
#include "tests/app/AppFixture.h"
#include "ui/admin/WindowUsers.h"
#include "ui/main/windowMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace pax::testing {
namespace {

// The Users command of the running program, its sheet's modal run answered from the event loop.
class UsersCommandTest : public AppFixture {
protected:
    // Dereferences the node unchecked, so call it only while the program has one, not after
    // quitFinalCleanup().
    TQdestinationList& directory() { return *program->node()->destinationList(); }
};

TEST_F(UsersCommandTest, TheSheetRunsOverTheMainWindowAndItsOkReachesTheDirectory) {
    start();
    directory().addTCPIP("Cal", "127.0.0.9", false, QString(), "2.0.1", QString(), true);
    keys.option = true;
    ASSERT_TRUE(chooseUsers(*program, [&](WindowUsers& sheet) {
        EXPECT_EQ(sheet.parentWidget(), program->theMainWin());
        EXPECT_EQ(sheet.width(), 500) << "Alt held";
        sheet.users()->item(rowOf(sheet, "Cal"), 0)->setCheckState(Qt::Unchecked);
        sheet.okButton()->click();
    }));
    // The box is stored inverted: unchecked in column 0 becomes "1" under "h".
    EXPECT_EQ(directory().destination("Cal")->getData("h"), "1");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(UsersCommandTest,
       ADeletedUserGoesWithTheOwnCopyOfHisMailAndAnUncheckedProxyBoxJoinsTheOwnList) {
    start();
    directory().addTCPIP("Dan", "127.0.0.9", false, QString(), "2.0.1", QString(), true);
    directory().addTCPIP("Eve", "127.0.0.8", false, QString(), "2.0.1", QString(), true);
    ASSERT_TRUE(chooseUsers(*program, [&](WindowUsers& sheet) {
        sheet.users()->selectRow(rowOf(sheet, "Dan"));
        sheet.deleteButton()->click();
        // The row is looked up again after the delete click, so the index holds even if that click
        // moved the rows.
        sheet.users()->item(rowOf(sheet, "Eve"), WindowUsers::kProxy)->setCheckState(Qt::Unchecked);
        sheet.okButton()->click();
        EXPECT_EQ(sheet.deleteNames(), QStringList({"Dan"}));
        EXPECT_TRUE(directory().destination("Dan")) << "not before its mail is handled";
    }));
    EXPECT_EQ(directory().destination(program->node()->myname())->getData("p"), "Eve");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !directory().destination("Dan"); }, 10000))
        << "gone once the own copy of the mail is handled";
}

TEST_F(UsersCommandTest, TheQuitCleanUpClosesTheSheetAndNothingIsApplied) {
    start();
    directory().addTCPIP("Cal", "127.0.0.9", false, QString(), "2.0.1", QString(), true);
    // Becomes null when the sheet is destroyed, so it can be polled after the run, when a plain
    // pointer would dangle.
    QPointer<WindowUsers> closed;
    // Neither Accepted (1) nor Rejected (0), so a finished signal that never arrives fails the
    // last check.
    int result = -1;
    ASSERT_TRUE(chooseUsers(*program, [&](WindowUsers& sheet) {
        closed = &sheet;
        QObject::connect(&sheet, &QDialog::finished, [&result](int code) { result = code; });
        sheet.users()->item(rowOf(sheet, "Cal"), 0)->setCheckState(Qt::Unchecked);
        sheet.users()->selectRow(rowOf(sheet, "Cal"));
        sheet.deleteButton()->click();
        program->quitFinalCleanup();
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }));
    EXPECT_EQ(result, QDialog::Rejected) << "closed as by Cancel; the node has gone meanwhile";
}

} // namespace
} // namespace pax::testing

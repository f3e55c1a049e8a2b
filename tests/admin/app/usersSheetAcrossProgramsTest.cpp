// The Users sheet of the program in the test process (Ann, 127.0.0.1) reaching the whole
// programs of Ben and Cal on 127.0.0.2 and .3, who know one another only from the directories
// written before the start. Dan is known to all three and off line.

#include "controls/ListBoxSelectAllable.h"
#include "tests/admin/app/ThreeProgramsFixture.h"
#include "tests/admin/app/UsersSheetDriver.h"
#include "ui/admin/WindowUsers.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace pax::testing {
namespace {

class UsersSheetAcrossPrograms : public ThreeProgramsFixture {};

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

#include "controls/ProcessWindows.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace pax {
namespace {

TEST(ProcessWindows, ShowingTheProgramBringsBackWhatHidingItHidAndNothingElse) {
    QWidget first;
    QWidget second;
    QWidget closedBefore;
    auto goneMeanwhile = std::make_unique<QWidget>();
    first.show();
    second.show();
    goneMeanwhile->show();

    ProcessDeclares::ProcessShowHideApp(false);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    ProcessDeclares::ProcessShowHideApp(false); // hiding again forgets nothing
    goneMeanwhile.reset();

    ProcessDeclares::ProcessShowHideApp(true);
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    EXPECT_FALSE(closedBefore.isVisible());

    second.hide(); // closed by the user after the program came back
    ProcessDeclares::ProcessShowHideApp(true);
    EXPECT_FALSE(second.isVisible());
}

TEST(ProcessWindows, BringingToFrontActivatesTheGivenWindowOrAVisibleOne) {
    QWidget first;
    QWidget second;
    QWidget hidden;
    first.show();
    second.show();

    ProcessDeclares::ProcessBringAppToFront(&second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &second; }, 10000));
    ProcessDeclares::ProcessBringAppToFront(&first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &first; }, 10000));

    ProcessDeclares::ProcessBringAppToFront(&hidden); // a hidden window is not shown for it
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_TRUE(QApplication::activeWindow() == &first || QApplication::activeWindow() == &second);
}

} // namespace
} // namespace pax

/*
 * Drives the dialog that asks for a user name, both through the blocking prompt and directly as a
 * widget. The prompt returns when the dialog closes, so the first test queues its typing and
 * clicking beforehand; the others show the dialog themselves and send keys. An empty title selects
 * the welcome mode, another title the renaming mode.
 */
#include "ui/main/plainNamePrompt.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pax {
namespace {

// Gives null when no modal dialog is open or the open one is of another type.
plainNameDialog* openDialog() {
    return dynamic_cast<plainNameDialog*>(QApplication::activeModalWidget());
}

TEST(PlainNamePromptTest, AsksAsShownAndGivesTheTrimmedNameOnOkOnly) {
    struct Case {
        const char* what;
        QString title;
        QString typed;
        bool pressOk;
        bool expected;
        QString nameAfter;
    };
    const Case cases[] = {
        {"welcome, OK", "", "  Ann Smith ", true, true, "Ann Smith"},
        {"welcome, Cancel", "", "Ann", false, false, "Proposed"},
        {"rename, OK", "Change Name", "Bea", true, true, "Bea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shownTitle, selected;
        bool welcomeShown = false;
        // Queued before askForName(), which blocks: the timer fires inside the dialog's own event
        // loop, where the dialog is already open.
        QTimer::singleShot(0, [&] {
            plainNameDialog* dialog = openDialog();
            ASSERT_NE(dialog, nullptr);
            shownTitle = dialog->windowTitle();
            welcomeShown = dialog->welcomeText()->isVisible();
            selected = dialog->nameField()->selectedText();
            QTest::keyClicks(dialog->nameField(), c.typed); // replaces the selected proposal
            QTest::mouseClick(c.pressOk ? dialog->okButton() : dialog->cancelButton(),
                              Qt::LeftButton);
        });
        // Serves as proposal and result. Cancel must leave it untouched, while OK stores the typed
        // text without its outer spaces.
        QString name = "Proposed";
        EXPECT_EQ(plainNamePrompt().askForName(name, c.title), c.expected);
        EXPECT_EQ(name, c.nameAfter);
        EXPECT_EQ(shownTitle, c.title.isEmpty() ? "Welcome" : c.title);
        EXPECT_EQ(welcomeShown, c.title.isEmpty());
        EXPECT_EQ(selected, "Proposed");
    }
}

TEST(PlainNamePromptTest, TheWelcomeModeGreetsAndOkIsTheDefault) {
    plainNameDialog dialog("Oli", "");
    dialog.show();
    EXPECT_EQ(dialog.welcomeText()->text(), "Welcome to Paxtell!");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    // Return in the name field presses the default button, so this accepts the proposal unchanged.
    QTest::keyClick(dialog.nameField(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.enteredName(), "Oli");
}

TEST(PlainNamePromptTest, OkWaitsForAUsableName) {
    plainNameDialog dialog("", "");
    dialog.show();
    EXPECT_FALSE(dialog.okButton()->isEnabled()) << "empty";
    QTest::keyClicks(dialog.nameField(), "   ");
    EXPECT_FALSE(dialog.okButton()->isEnabled()) << "only spaces";
    // Of these five characters ';' and '|' are dropped, and the three spaces typed before stay in
    // the field.
    QTest::keyClicks(dialog.nameField(), "a;b|c");
    EXPECT_EQ(dialog.nameField()->text(), "   abc") << "the list separators are refused";
    EXPECT_TRUE(dialog.okButton()->isEnabled());

    // A proposal doesn't pass through typing, so its separator stays and OK has to be disabled
    // instead.
    plainNameDialog proposed("Ann;Bea", "");
    EXPECT_FALSE(proposed.okButton()->isEnabled()) << "a proposal with a separator";
}

} // namespace
} // namespace pax

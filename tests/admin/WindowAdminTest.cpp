/*
 * Drives the administration window through its own controls and checks the result in two places:
 * the state of the widgets, and the lists and counters that the fake context records. The fixture
 * fills the directory first, then hands it to the context, and builds the window last, so a test
 * starts with a window over a known set of users. The helpers find table rows and pop-up entries
 * by text, because sorting and the dropped heading shift the indexes. A test that changes a switch
 * of the context which should hold from the start replaces the window afterwards.
 */
#include "ui/admin/WindowAdmin.h"

#include "controls/destsListBox.h"
#include "tests/admin/FakeAdminContext.h"
#include "tests/node/DirectoryFixture.h"
#include "tests/support/widgets/solidIcon.h"
#include "ui/main/TQdestsListBoxHandler.h"
#include "ui/main/listCells.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace pax::testing {
namespace {

// The local user Oli with Ann and Ben on, Cy off and Hid on but hidden.
class WindowAdminTest : public DirectoryFixture {
protected:
    // The order matters: users can only be added to an open directory, and the window takes the
    // context in its constructor, so users and pictures are put into the context before it is
    // built.
    WindowAdminTest() {
        open();
        directory->setDefault(true);
        see(QStringLiteral("Ann"), QStringLiteral("127.0.0.2"));
        see(QStringLiteral("Ben"), QStringLiteral("127.0.0.3"));
        // Cy goes in through addTCPIP and not see(), because he has to be known to the directory
        // without being on.
        directory->addTCPIP(QStringLiteral("Cy"), QStringLiteral("127.0.0.4"), false, QString(),
                            QStringLiteral("2.0.1"), QString(), true);
        see(QStringLiteral("Hid"), QStringLiteral("127.0.0.5"));
        // The value "1" under "h" is what hides Hid: he is missing from the rows, yet a rename is
        // still sent to him.
        entry(QStringLiteral("Hid"))->setData(QStringLiteral("h"), QStringLiteral("1"));
        context.users = directory.get();
        context.shown = {solidIcon(Qt::green), solidIcon(Qt::red), solidIcon(Qt::gray)};
        // Held by pointer so that a test can replace it. On such an assignment the new window is
        // built before the old one is destroyed, so for a moment both exist over the same context.
        window = std::make_unique<WindowAdmin>(context);
    }

    // Looked up afresh at each call, since a rename can move a row.
    int rowOf(const QString& name) const { return window->destsHandler()->getDestRow(name); }
    QStringList rows() const {
        QStringList names;
        for (int row = 0; row < window->dests_lb().rowCount(); ++row) {
            names.append(listCells::text(window->dests_lb(), row, 0));
        }
        return names;
    }
    // Asks the window's own selection code instead of the table, so the order of the names is
    // tested as well. After Select All it equals rows().
    QStringList selected() const { return window->getCurrentDestsSelectionAsList().toTextList(); }
    // As a click on the row: in a single-selection list it replaces the selection.
    void click(const QString& name) const {
        // The selection model doesn't enforce the list's selection mode, so the flag is picked
        // here. In the extended list Select adds to what is there, which lets two calls build up a
        // selection of two users. Rows widens the index in column 0 to the whole row.
        window->dests_lb().selectionModel()->select(
            window->dests_lb().model()->index(rowOf(name), 0),
            (window->dests_lb().selectionMode() == QAbstractItemView::SingleSelection
                 ? QItemSelectionModel::ClearAndSelect
                 : QItemSelectionModel::Select) |
                QItemSelectionModel::Rows);
    }
    // The index has to come from the text: "Status Choices" is at 3 while the heading is in the
    // pop-up and at 2 once the heading is dropped. A text that isn't found gives -1, which leaves
    // nothing chosen.
    void choose(const QString& set) const {
        window->settingsChoice_pop().setCurrentIndex(window->settingsChoice_pop().findText(set));
    }
    QStringList popUpRows() const {
        QStringList texts;
        for (int row = 0; row < window->settingsChoice_pop().count(); ++row) {
            texts.append(window->settingsChoice_pop().itemText(row));
        }
        return texts;
    }
    // Clicks the button instead of calling a handler, so the window's own connections do the
    // switching.
    void renameMode() const { window->name_rdb().click(); }
    // The state of the settings controls both when the window opens and after Clear or a sent set:
    // the full list is back, with the heading at index 0, and the Add and Replace pair is off.
    void expectHeadingChosen() const {
        EXPECT_EQ(popUpRows(), window->initialValueList());
        EXPECT_EQ(window->settingsChoice_pop().currentIndex(), 0);
        EXPECT_FALSE(window->add_rdb().isEnabled());
        EXPECT_FALSE(window->replace_rdb().isEnabled());
    }

    // Declared before the window, so it is destroyed after it and the window doesn't outlive the
    // context it was given.
    FakeAdminContext context;
    std::unique_ptr<WindowAdmin> window;
};

TEST_F(WindowAdminTest, OpensInSettingsModeWithTheHeadingChosenAndTheVisibleUsers) {
    EXPECT_EQ(window->windowTitle(), "Administrative Functions");
    EXPECT_EQ(window->size(), QSize(605, 265));
    EXPECT_EQ(window->maximumSize(), QSize(605, 1000));
    EXPECT_EQ(window->initialValueList(),
              QStringList({"Settings Choices", "Networking", "Preferences", "Status Choices",
                           "User List"}));
    expectHeadingChosen();
    EXPECT_TRUE(window->settings_rdb().isChecked());
    // Add is the chosen half of the pair although both are disabled until a set is picked.
    EXPECT_TRUE(window->add_rdb().isChecked());
    EXPECT_FALSE(window->newName_txt().isEnabled());
    EXPECT_FALSE(window->newName_lbl().isEnabled());
    EXPECT_FALSE(window->transmit_but().isEnabled());
    EXPECT_FALSE(window->clear_but().isEnabled());
    EXPECT_EQ(window->dests_lb().selectionMode(), QAbstractItemView::ExtendedSelection);

    EXPECT_EQ(rows(), QStringList({"Ann", "Ben", "Cy", "Oli"})) << "the hidden user left out";
    // The tag carries the state behind the picture: "1" for Ann, who is on, and "2" for Cy, who is
    // off.
    EXPECT_EQ(listCells::tag(window->dests_lb(), rowOf("Ann"), 0).toString(), "1");
    EXPECT_EQ(listCells::tag(window->dests_lb(), rowOf("Cy"), 0).toString(), "2");
    EXPECT_TRUE(listCells::hasPicture(window->dests_lb(), rowOf("Cy")));
    EXPECT_TRUE(selected().isEmpty());

    // A selection alone is enough to enable Clear, even while the heading is still chosen.
    window->dests_lb().menuItemAction(kEditSelectAll);
    EXPECT_EQ(selected(), rows());
    EXPECT_TRUE(window->clear_but().isEnabled());
}

TEST_F(WindowAdminTest, ChoosingASetDropsTheHeadingAndSetsAddToAndReplace) {
    struct setCase {
        QString set;
        bool pairEnabled;
        bool addChosen;
    };
    // Only the status choices can be added to what a user has. For the other three sets the pair
    // is disabled and Replace is checked, so the buttons still show what will happen.
    const setCase cases[] = {{"Status Choices", true, true},
                             {"Networking", false, false},
                             {"Preferences", false, false},
                             {"User List", false, false}};
    for (const setCase& c : cases) {
        SCOPED_TRACE(c.set.toStdString());
        // A new window for each set, so that the choice is made from the list with its heading
        // still in place.
        window = std::make_unique<WindowAdmin>(context);
        choose(c.set);
        // mid(1) is the initial list without its first entry, the heading.
        EXPECT_EQ(popUpRows(), window->initialValueList().mid(1));
        EXPECT_EQ(window->settingsChoice_pop().currentText(), c.set);
        EXPECT_EQ(window->add_rdb().isEnabled(), c.pairEnabled);
        EXPECT_EQ(window->replace_rdb().isEnabled(), c.pairEnabled);
        EXPECT_EQ(window->add_rdb().isChecked(), c.addChosen);
        EXPECT_EQ(window->replace_rdb().isChecked(), !c.addChosen);
        EXPECT_TRUE(window->clear_but().isEnabled()) << "a set chosen";
        EXPECT_FALSE(window->transmit_but().isEnabled()) << "nobody selected";
        // Clear has to bring the dropped heading back into the pop-up, not just move the index.
        window->clear_but().click();
        expectHeadingChosen();
        EXPECT_FALSE(window->clear_but().isEnabled());
    }

    // A Replace chosen for the status choices is lost once another set was chosen.
    choose("Status Choices");
    window->replace_rdb().click();
    choose("User List");
    choose("Status Choices");
    EXPECT_TRUE(window->add_rdb().isChecked());
}

TEST_F(WindowAdminTest, TransmitSendsTheSetToTheSelectedUsersTopToBottomAndStartsAgain) {
    struct sendCase {
        QString set;
        bool replace;
        QString sent;
    };
    // In the expected line the first flag is true just for the status choices and the second is
    // true when Add is chosen. "Status Choices" with Replace therefore gives "true false", and
    // "Networking" gives "false false".
    const sendCase cases[] = {
        {"Status Choices", false, "settings Status Choices true true Ann,Cy"},
        {"Status Choices", true, "settings Status Choices true false Ann,Cy"},
        {"Networking", false, "settings Networking false false Ann,Cy"},
        {"User List", false, "settings User List false false Ann,Cy"},
    };
    for (const sendCase& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        // The same window serves all the cases, so each one also proves that the send before it
        // left the window ready for use. Just the record of sent lines is emptied.
        context.sent.clear();
        choose(c.set);
        if (c.replace) {
            window->replace_rdb().click();
        }
        // Cy is selected before Ann, but the line names "Ann,Cy": the receivers follow the rows,
        // not the order of the clicks.
        click("Cy"); // off users may have settings: the mail waits for them
        click("Ann");
        ASSERT_TRUE(window->transmit_but().isEnabled());
        window->transmit_but().click();
        EXPECT_EQ(context.sent, QStringList({c.sent}));
        expectHeadingChosen();
        EXPECT_TRUE(selected().isEmpty());
        EXPECT_FALSE(window->transmit_but().isEnabled());
        EXPECT_FALSE(window->clear_but().isEnabled());
    }

    choose("Networking");
    // The action is called directly because the button is disabled without a selection. It has to
    // refuse by itself with a beep, and the one recorded line is still that of the last case.
    window->transmit_but_Action();
    EXPECT_EQ(context.beeps, 1) << "nobody selected";
    EXPECT_EQ(context.sent.size(), 1);
}

TEST_F(WindowAdminTest, RenameModeTakesOneUserWhoIsOn) {
    click("Ann");
    click("Ben");
    // Two users are selected on purpose: the single-selection list couldn't keep both, so the
    // switch drops the selection.
    renameMode();
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(window->dests_lb().selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(window->settingsChoice_pop().isEnabled());
    EXPECT_TRUE(window->newName_txt().isEnabled());
    EXPECT_TRUE(window->newName_lbl().isEnabled());

    // The refusal comes at the moment of selection, before any name is typed, and leaves nothing
    // selected.
    click("Cy");
    EXPECT_EQ(context.alerts, QStringList({WindowAdmin::kOffOnly}));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_FALSE(window->clear_but().isEnabled());

    click("Ann");
    EXPECT_TRUE(window->clear_but().isEnabled());
    EXPECT_FALSE(window->transmit_but().isEnabled()) << "no name yet";
    window->newName_txt().setFocus();
    // Six keys are sent and four arrive. The refused ones raise no note, so the count of alerts
    // stays at the one Cy caused.
    QTest::keyClicks(&window->newName_txt(), "A;n|na");
    EXPECT_EQ(window->newName_txt().text(), "Anna") << "\";\" and \"|\" refused";
    EXPECT_TRUE(window->transmit_but().isEnabled());
    EXPECT_EQ(context.alerts.size(), 1);
}

TEST_F(WindowAdminTest, AUserGoingOffWhileSelectedIsRefusedOnceWhateverArrivesDuringTheNote) {
    renameMode();
    click("Ben");
    // While the note is open, the user's changes keep coming.
    context.onAlert = [&] {
        // Both calls run inside the alert, before the code that raised it has returned. If the
        // window answered them with the same check again, a second note would be recorded.
        directory->notifyStatusClients("Ben");
        directory->refreshStatusClients(QString());
    };
    // Here the change comes from the directory and not from a click, so the window has to check
    // its selection again when it hears of it.
    directory->setUnavailable("Ben");
    EXPECT_EQ(context.alerts, QStringList({WindowAdmin::kOffOnly}));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_FALSE(window->clear_but().isEnabled());
}

TEST_F(WindowAdminTest, ARefusedNameSendsNothingAndKeepsTheSelectionAndTheName) {
    context.acceptNames = false;
    renameMode();
    click("Ann");
    window->newName_txt().setText("ben");
    window->transmit_but().click();
    // The record holds the wanted name and then the present name of the user, which the check
    // needs to leave that user out of the comparison.
    EXPECT_EQ(context.checked, QStringList({"ben/Ann"})) << "the user's own name is exempt";
    EXPECT_TRUE(context.sent.isEmpty());
    EXPECT_EQ(selected(), QStringList({"Ann"}));
    EXPECT_EQ(window->newName_txt().text(), "ben");
}

TEST_F(WindowAdminTest, AnAcceptedNameGoesToEveryoneAndTheRowShowsItSorted) {
    context.sortLast = true;
    // Built again because sortLast was set after the fixture had made its window.
    window = std::make_unique<WindowAdmin>(context);
    renameMode();
    click("Ann");
    window->newName_txt().setText("zoe Adams");
    window->transmit_but().click();
    ASSERT_EQ(context.sent.size(), 1);
    // The line splits at spaces into "chgName", "Ann>zoe", "Adams" and the receivers. The space in
    // the new name uses up one field, so the receivers start at field 3.
    QStringList everybody = context.sent.at(0).section(u' ', 3).split(u',');
    // Sorted first, so the order in which the receivers are named is left open.
    everybody.sort();
    EXPECT_TRUE(context.sent.at(0).startsWith("chgName Ann>zoe Adams "));
    // A rename concerns everyone who knows the user: the hidden user, the one who is off and the
    // local user are included.
    EXPECT_EQ(everybody, QStringList({"Ann", "Ben", "Cy", "Hid", "Oli"}));
    // The new name is expected after "Oli", so "Adams" doesn't decide the place in this list even
    // with sortLast set.
    EXPECT_EQ(rows(), QStringList({"Ben", "Cy", "Oli", "zoe Adams"}));
    EXPECT_EQ(listCells::tag(window->dests_lb(), 3, 0).toString(), "1") << "the row moved whole";
    EXPECT_TRUE(window->newName_txt().text().isEmpty());
    // After a rename the window stays in rename mode, with just the name and the selection
    // cleared.
    EXPECT_TRUE(window->name_rdb().isChecked());
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_FALSE(window->transmit_but().isEnabled());
}

TEST_F(WindowAdminTest, ControlShiftTOpensTheScanTimerFromAnyControl) {
    struct keyCase {
        QString key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    // Both modifiers are needed. The key text may come as "t", as "T" or as character 20, and all
    // three have to open the timer; one modifier alone or another letter must not.
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    const keyCase cases[] = {{"t", both, true},
                             {"T", both, true},
                             {QString(QChar(20)), both, true},
                             {"t", Qt::ControlModifier, false},
                             {"T", Qt::ShiftModifier, false},
                             {"y", both, false}};
    for (const keyCase& c : cases) {
        EXPECT_EQ(window->Event_KeyDown(c.key, c.modifiers), c.opens) << c.key.toStdString();
    }
    EXPECT_EQ(context.scanTimers, 3);

    context.scanTimers = 0;
    // The name field is disabled in settings mode, so rename mode is needed before keys can be
    // sent to it.
    renameMode();
    // The casts give both pointers one type, without which the braced list has no element type.
    for (QWidget* focus : {static_cast<QWidget*>(&window->dests_lb()),
                           static_cast<QWidget*>(&window->newName_txt())}) {
        QTest::keyClick(focus, Qt::Key_T, both);
        // Follows the full shortcut in each control to show that it isn't counted: two controls
        // give two timers, not four.
        QTest::keyClick(focus, Qt::Key_T, Qt::ControlModifier);
    }
    EXPECT_EQ(context.scanTimers, 2);
    EXPECT_TRUE(window->newName_txt().text().isEmpty()) << "the key was consumed";
}

TEST_F(WindowAdminTest, ClosingStopsFollowingTheDirectoryAndTellsTheMainWindowUnlessQuitting) {
    window->close();
    EXPECT_EQ(context.closes, 1);
    // The closed window object still exists, held by the pointer, so its rows can be read. Dee
    // would show up in them if it still followed the directory.
    see(QStringLiteral("Dee"), QStringLiteral("127.0.0.6"));
    EXPECT_EQ(rows(), QStringList({"Ann", "Ben", "Cy", "Oli"}));

    context.quits = true;
    window = std::make_unique<WindowAdmin>(context);
    window->close();
    // The count is still that of the first window, so closing while quitting added nothing.
    EXPECT_EQ(context.closes, 1);
}

} // namespace
} // namespace pax::testing

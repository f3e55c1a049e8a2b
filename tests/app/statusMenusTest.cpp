/*
 * Runs a whole program for the user Ann and checks that the three places offering a status, the
 * Status menu, the rows of the button and the pop-up, agree with each other and with Ann's roster
 * entry. The tests change the choices, the roster or a menu item and then read texts, shortcuts
 * and checks back as plain string lists. Pop-ups go to a recording backend that is told its answer
 * beforehand, and dialogs are replaced by hooks that add a line to a shared call list.
 */
#include "app/StatusMenuItem.h"
#include "core/aHash.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/HVstatus.h"
#include "roster/HVstatusList.h"
#include "roster/rosterData.h"
#include "tests/app/AppFixture.h"
#include "tests/controls/RecordingMenuBackend.h"
#include "ui/main/statusArea.h"
#include "ui/main/statusButton.h"

#include <QMenu>
#include <QWidget>

namespace pax::testing {
namespace {

// The program of the user Ann with a recording menu service, the Set Status dialog and the
// status-choice editor written down instead of shown.
class StatusMenus : public AppFixture {
protected:
    // Has to come first in a test, since the other helpers go through the program it makes. The
    // menu backend is put into the environment before the program is built from it; the hooks are
    // replaced after Event_Open.
    app& startWithMenus() {
        appEnvironment made = environment();
        made.menus = &menus;
        program = std::make_unique<app>(std::move(made));
        program->Event_Open();
        program->showUpdateStatus = [this](const QString& name) { calls << "set status " + name; };
        program->makeStatusListEditor = [this] {
            calls << QStringLiteral("editor made");
            // The fixture owns the editor and the program gets a bare pointer, so the widget must
            // stay in the vector as long as the program may use it.
            editors.push_back(std::make_unique<QWidget>());
            return editors.back().get();
        };
        program->bringAppToFront = [this](QWidget* window) {
            // Tells the editor from other windows by address. An editor must have been made by
            // then, because back() has no value on an empty vector.
            calls << (window == editors.back().get() ? QStringLiteral("front with editor")
                                                     : QStringLiteral("front"));
        };
        return *program;
    }
    // Replaces the whole list of choices. The table is keyed by name and the order travels apart
    // from it, under the key "_" as names joined by tabs: In and Out give the entries "In", "Out"
    // and "_" with "In", a tab, "Out". The list is cleared first so that earlier choices do not
    // linger.
    void setChoices(const QStringList& order) {
        aHash table;
        for (const QString& name : order) {
            table.set(name, Variant(std::make_shared<HVstatus>()));
        }
        table.set(QStringLiteral("_"), Variant(order.join(QLatin1Char('\t'))));
        program->statusList()->clear();
        program->statusList()->applyChanges(table);
    }
    QMenu& statusMenu() const { return *program->menuBar()->menu(QStringLiteral("StatusMenu")); }
    // Each item of the Status menu as "text key", "-" for the separator, "*" before a checked one.
    QStringList statusItems() const {
        QStringList out;
        for (const QAction* item : statusMenu().actions()) {
            // An item without a shortcut keeps the joining blank, so it reads as its text with a
            // space at the end.
            const QString line = item->isSeparator()
                                     ? QStringLiteral("-")
                                     : item->text() + u' ' + item->shortcut().toString();
            out << (item->isChecked() ? u'*' + line : line);
        }
        return out;
    }
    statusButton& button() const { return *program->theMainWin()->status_bvl(); }
    // The separator shows up as an empty string here, not as the "-" of statusItems().
    QStringList buttonRows() const {
        QStringList out;
        for (qsizetype i = 0; i < button().rowCount(); ++i) {
            out << button().List(i);
        }
        return out;
    }
    // Writes to the roster entry and leaves the menus alone, so caption and checks move only if
    // the program reacts to the change.
    void setOwnStatus(const QString& status) {
        program->node()->destinationList()->changeData(names.name, rosterKeys::status, status,
                                                       QStringLiteral("5"));
    }
    // Uses the entry without a check, so Ann must still be in the list when this is called.
    QString own(const QString& key) const {
        return program->node()->destinationList()->destination(names.name)->getData(key);
    }

    test::RecordingMenuBackend menus;
    QStringList calls;
    std::vector<std::unique_ptr<QWidget>> editors;
};

TEST_F(StatusMenus, TheThreeMenusListTheChoicesInOrderThenTheFixedEntries) {
    startWithMenus();
    EXPECT_EQ(button().MenuValue(), -1) << "a rebuild checks nothing";
    program->statusSetMenusChecked();
    EXPECT_EQ(statusItems(), QStringList({"*In Ctrl+1", "Out Ctrl+2", "Vacation Ctrl+3", "-",
                                          "Custom... Ctrl+S", "Edit Status Options... Ctrl+T"}))
        << "the first start's own status is In";
    // These positions are what later tests count on: choices at 0 to 2, the separator at 3, Custom
    // at 4 and the editor at 5.
    EXPECT_EQ(buttonRows(),
              QStringList({"In", "Out", "Vacation", "", "Custom...", "Edit Status Options..."}));
    EXPECT_EQ(button().Caption(), "In");
    EXPECT_EQ(button().MenuValue(), 0);

    program->theMainWin()->status_pop()->pressed();
    ASSERT_EQ(menus.shows.size(), 1);
    EXPECT_EQ(menus.shows[0].texts(),
              QStringList({"In", "Out", "Vacation", "-", "Custom...", "Edit Status Options..."}));
    // Unlike the Status menu, the pop-up shows no check, not even at In, which is the own status.
    for (const auto& item : menus.shows[0].byId(menus.shows[0].menuId)->items) {
        EXPECT_FALSE(item.checked) << item.text.toStdString();
    }
    EXPECT_TRUE(menus.menus.empty()) << "the pop-up leaves nothing built behind";
}

TEST_F(StatusMenus, RebuildsKeepOneItemPerChoiceAndNumberOnlyTheFirstNine) {
    startWithMenus();
    QStringList eleven;
    for (int i = 1; i <= 11; ++i) {
        eleven << QStringLiteral("S%1").arg(i);
    }
    // The ampersand matters because Qt reads a single one in an item's text as a mnemonic mark and
    // shows a doubled one as one character.
    eleven[1] = QStringLiteral("Lunch & Learn");
    // Three rounds show that a rebuild replaces the items. Eleven choices, the separator and two
    // fixed entries make 14; appending would give more.
    for (int round = 0; round < 3; ++round) {
        setChoices(eleven);
        program->statusMenusSetup();
    }
    const QList<QAction*> items = statusMenu().actions();
    ASSERT_EQ(items.size(), 14);
    EXPECT_EQ(items[1]->text(), "Lunch && Learn") << "no mnemonic from a peer's name";
    // Text() holds the name as the peer wrote it, while text() holds the escaped form for display.
    // The cast relies on the choices being built as StatusMenuItem.
    EXPECT_EQ(static_cast<StatusMenuItem*>(items[1])->Text(), "Lunch & Learn");
    EXPECT_EQ(items[8]->shortcut().toString(), "Ctrl+9");
    EXPECT_TRUE(items[9]->shortcut().isEmpty()) << "Qt has no two-digit key";
    EXPECT_TRUE(items[10]->shortcut().isEmpty());
    EXPECT_TRUE(items[0]->objectName().isEmpty()) << "no handler is bound to a choice by name";
    EXPECT_EQ(button().rowCount(), 14);
    EXPECT_EQ(button().List(1), "Lunch & Learn");
    EXPECT_EQ(button().rows()->actions()[1]->text(), "Lunch && Learn");

    // No statusMenusSetup() follows, so the expectations below hold only if a change of the list
    // rebuilds the menus by itself.
    setChoices({});
    EXPECT_EQ(statusItems(),
              QStringList({"-", "*Custom... Ctrl+S", "Edit Status Options... Ctrl+T"}))
        << "with no choices every status is custom";
    EXPECT_EQ(buttonRows(), QStringList({"", "Custom...", "Edit Status Options..."}));
    setOwnStatus("In");
    // Without choices the separator is row 0 and Custom row 1, so even "In" counts as custom.
    EXPECT_EQ(button().MenuValue(), 1);
}

TEST_F(StatusMenus, ChecksFollowTheOwnStatusWithoutLetterCase) {
    startWithMenus();
    // Row 4 is Custom: three choices take rows 0 to 2 and the separator row 3. A status that
    // matches no choice, the empty one included, lands there, while the caption shows the text
    // just as stored.
    const struct {
        const char* status;
        qint32 row;
        QStringList items;
    } cases[] = {
        {"vacation", 2, {"In Ctrl+1", "Out Ctrl+2", "*Vacation Ctrl+3"}},
        {"Lunch", 4, {"In Ctrl+1", "Out Ctrl+2", "Vacation Ctrl+3"}},
        {"", 4, {"In Ctrl+1", "Out Ctrl+2", "Vacation Ctrl+3"}},
    };
    for (const auto& c : cases) {
        setOwnStatus(QString::fromUtf8(c.status)); // the roster refresh sets the checks
        EXPECT_EQ(button().Caption(), c.status);
        EXPECT_EQ(button().MenuValue(), c.row) << c.status;
        EXPECT_EQ(statusItems().mid(0, 3), c.items) << c.status;
        EXPECT_EQ(program->menuBar()->item("StatusCustom")->isChecked(), c.row == 4) << c.status;
    }

    program->node()->destinationList()->deleteKey(names.name, 10, true);
    // Marks the button with values the program would not set itself, so an update would show as a
    // difference.
    button().setCaption(QStringLiteral("kept"));
    button().setMenuValue(1);
    program->statusSetMenusChecked();
    EXPECT_EQ(button().Caption(), "kept") << "without an own entry nothing changes";
    EXPECT_EQ(button().MenuValue(), 1);
}

// A choice from each menu: only the status and its date change, the note stays.
TEST_F(StatusMenus, AChoiceInAnyMenuSetsTheOwnStatusAndKeepsTheNote) {
    startWithMenus();
    program->node()->destinationList()->changeData(names.name, rosterKeys::notes,
                                                   QStringLiteral("back at 3"), QString());
    // The order matters: the program starts at In, so Out, Vacation and In are a real change each
    // time.
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"Out", [&] { statusMenu().actions()[1]->trigger(); }},
        {"Vacation", [&] { button().rows()->actions()[2]->trigger(); }},
        {"In",
         [&] {
             // The answer must be set before the press, because the pop-up is answered while
             // pressed() runs.
             menus.chooseText(QStringLiteral("In"));
             program->theMainWin()->status_pop()->pressed();
         }},
    };
    for (const auto& [status, choose] : roads) {
        // Moves the clock so that each choice must store a new date; a date left over from the
        // last round would not match.
        clock.advanceSeconds(60);
        choose();
        EXPECT_EQ(own(rosterKeys::status), status);
        EXPECT_EQ(own(rosterKeys::date), rosterDateText(clock.utcSeconds())) << status;
        EXPECT_EQ(own(rosterKeys::notes), "back at 3") << status;
        EXPECT_TRUE(statusItems()
                        .filter(QStringLiteral("*"))
                        .first()
                        .startsWith(u'*' + QString::fromUtf8(status)))
            << status;
        EXPECT_EQ(button().Caption(), status) << "the checks follow the refresh";
    }
    // An ordinary choice opens neither the dialog nor the editor.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(StatusMenus, CustomRunsSetStatusThenTheChecks) {
    startWithMenus();
    program->showUpdateStatus = [this](const QString& name) {
        calls << "set status " + name;
        setOwnStatus(QStringLiteral("Lunch")); // what the dialog would store
        // Spoils the caption after the status was stored, so it can read "Lunch" again only if the
        // checks run once the dialog has returned.
        button().setCaption(QStringLiteral("stale"));
    };
    program->menuBar()->item("StatusCustom")->trigger();
    EXPECT_EQ(calls, QStringList({"set status Ann"}));
    EXPECT_EQ(button().Caption(), "Lunch");
    EXPECT_EQ(button().MenuValue(), 4);

    button().setCaption(QStringLiteral("stale"));
    button().rows()->actions()[4]->trigger();
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(button().Caption(), "Lunch") << "the caption is the own status again";
}

TEST_F(StatusMenus, OneEditorAtMostAndThePopUpRaisesTheProgramOnlyFromTheBackground) {
    // The local reference hides the fixture's pointer of the same name for the rest of the test.
    app& program = startWithMenus();
    program.menuBar()->item("EditStatusList")->trigger();
    button().rows()->actions()[5]->trigger();
    EXPECT_EQ(calls, QStringList({"editor made"})) << "the open editor is brought forward";
    EXPECT_EQ(button().MenuValue(), 0) << "the bevel shows the own status again";

    menus.chooseText(QStringLiteral("Edit Status Options..."));
    // The program still counts as active here, so choosing the editor entry adds no "front" line.
    program.showStatusPopup(program.theMainWin(), false);
    EXPECT_EQ(calls, QStringList({"editor made"}));

    // From here on the program is in the background, and the same choice must bring it forward
    // together with the open editor.
    program.Event_Deactivate();
    menus.chooseText(QStringLiteral("Edit Status Options..."));
    program.theMainWin()->status_pop()->pressed();
    EXPECT_EQ(calls, QStringList({"editor made", "front with editor"}));

    menus.dismiss();
    program.theMainWin()->status_pop()->pressed();
    menus.chooseText(QStringLiteral("Custom..."));
    program.theMainWin()->status_pop()->pressed();
    EXPECT_EQ(calls, QStringList({"editor made", "front with editor", "set status Ann"}));
    // One pop-up came from showStatusPopup and three from presses; the dismissed one counts as
    // shown too.
    EXPECT_EQ(menus.shows.size(), 4);
    EXPECT_EQ(own(rosterKeys::status), "In") << "nothing chosen changes nothing";
}

// The pop-up runs its own event loop: the main window may go meanwhile (the program quits under
// it). The choice made still sets the own status, and nothing reaches the window that went.
TEST_F(StatusMenus, AChoiceMadeWhileTheMainWindowWentStillSetsTheOwnStatus) {
    // Built by hand and not with startWithMenus(), so that the program's own Set Status hook stays
    // in place for the last step.
    appEnvironment made = environment();
    made.menus = &menus;
    program = std::make_unique<app>(std::move(made));
    program->Event_Open();
    // Deletes the window while the pop-up is open, before the choice comes back to the program.
    menus.whileShown = [this] { delete program->theMainWin(); };
    menus.chooseText(QStringLiteral("Out"));
    program->showStatusPopup(nullptr, false);
    EXPECT_EQ(program->theMainWin(), nullptr);
    EXPECT_EQ(own(rosterKeys::status), "Out");

    menus.whileShown = nullptr;
    // The number is the zero-based place among the choices, so 2 is Vacation.
    program->statusMenusHandle(2);
    EXPECT_EQ(own(rosterKeys::status), "Vacation") << "the Status menu's road";
    program->_StatusCustom_Action(); // the Set Status dialog has no window to open over
    EXPECT_EQ(own(rosterKeys::status), "Vacation");
}

} // namespace
} // namespace pax::testing

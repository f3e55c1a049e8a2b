/*
 * Opens the status dialog on a test directory and checks what the user can see and edit, and what
 * init hands back. Each test prepares rows, then calls run with a script; init shows the dialog,
 * the runSeam hook passes it to the script, and the script types and clicks before init returns.
 * The outputs start from marker values, so a test can tell a result that was written from one left
 * alone. The signed-in name is Oli throughout, and the rights to edit another row depend on that
 * row's noProxy list. The last test needs no dialog and checks the cutting of text by itself.
 */
#include "ui/main/windowSetStatus.h"
#include "controls/EditFieldSelectAllable.h"
#include "roster/rosterData.h"
#include "tests/controls/CountingBeeper.h"
#include "tests/ui_main/MainWindowsFixture.h"
#include "ui/main/DestStatusStuff.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <functional>

namespace pax::testing {
namespace {

// What init gave back.
struct Results {
    bool ok = false;
    // Marker text that no test enters, so finding it after init proves that the output was not
    // written.
    QString status = QStringLiteral("untouched"), notes = QStringLiteral("untouched"),
            privateNotes = QStringLiteral("untouched");
    bool doPublic = false, doPrivate = false;
};

// The dialog over the fixture's directory of Oli, with Ben beside him, answered by a script.
class SetStatusDialog : public MainWindowsFixture {
protected:
    SetStatusDialog() {
        see("Oli", "127.0.0.1");
        see("Ben", "127.0.0.2");
        parent.setGeometry(100, 120, 400, 300);
        parent.show();
    }
    void set(const QString& name, const QString& key, const QString& value) {
        directory->changeData(name, key, value, QString());
    }

    // Opens the dialog for name; answer acts on it while it is shown, as the user would.
    Results run(const QString& name, const std::function<void(windowSetStatus&)>& answer) {
        Results got;
        // The dialog is destroyed when run returns, so a script must not keep pointers to its
        // widgets for later.
        auto dialog = std::make_unique<windowSetStatus>(*directory, QStringLiteral("Oli"), beeps,
                                                        QImage(), &parent);
        dialog->runSeam = [&](windowSetStatus& shown) {
            // Counts real openings: when init returns without showing the dialog, this hook is not
            // called and the count stays put.
            ++shows;
            EXPECT_EQ(shown.pos(), parent.geometry().topLeft()) << "at the parent's top left";
            EXPECT_EQ(shown.windowModality(), Qt::WindowModal);
            answer(shown);
        };
        got.ok = dialog->init(&parent, name, got.status, got.notes, got.privateNotes, got.doPublic,
                              got.doPrivate);
        EXPECT_FALSE(dialog->isVisible());
        return got;
    }
    // Sends each character straight to the field as a key press with key code 0, so only the text
    // counts. Keys that act by their code, such as Return or Ctrl+V, need QTest::keyClick instead.
    // sendEvent delivers at once, so the field has handled everything on return.
    static void type(QWidget* field, const QString& text) {
        field->setFocus();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }

    // gtest builds a new fixture for each test, so the beeps and shows counts start at zero every
    // time.
    test::countingBeeper beeps;
    QWidget parent;
    int shows = 0;
};

// On another user's row a list holding "oli" locks the form; on Oli's own row the same entry must
// have no effect.
TEST_F(SetStatusDialog, TheOwnRowIsEditableEvenWithTheOwnNameOnTheOwnList) {
    set("Oli", rosterKeys::noProxy, "Ben;oli");
    set("Oli", rosterKeys::choices, "In;;Out");
    set("Oli", rosterKeys::status, "In");
    set("Oli", rosterKeys::notes, "desk 4");
    directory->changeData("Oli", rosterKeys::date, "1000000000", QString());
    // Built with the dialog's own date helper, so the test does not depend on the time zone or the
    // date format.
    const QString heading =
        "Oli: status updated on " + DestStatusStuff::getLastUpdatedDate(*entry("Oli"));

    run("Oli", [&](windowSetStatus& d) {
        EXPECT_TRUE(d.canUpdate());
        EXPECT_EQ(d.OK_but()->text(), "Update");
        EXPECT_FALSE(d.OK_but()->isEnabled()) << "no change yet";
        EXPECT_TRUE(d.OK_but()->isDefault());
        // An ASSERT leaves only this script, not the test; it guards the itemText(1) call below,
        // which needs the row to exist.
        ASSERT_EQ(d.status_cb()->count(), 3);
        EXPECT_EQ(d.status_cb()->itemText(1), "") << "an empty choice keeps its row";
        EXPECT_EQ(d.status_cb()->currentText(), "In");
        EXPECT_TRUE(d.status_cb()->isVisible());
        EXPECT_FALSE(d.status_txt()->isVisible());
        EXPECT_EQ(d.notesCanUpdate_txt()->toPlainText(), "desk 4");
        EXPECT_FALSE(d.notesCantUpdate_txt()->isVisible());
        EXPECT_FALSE(d.lock_pic()->isVisible());
        EXPECT_EQ(d.name_txt()->text(), heading);
        EXPECT_EQ(d.name_txt()->textFormat(), Qt::PlainText);
        // Clicking a disabled button does nothing, so here it is the end of the script that lets
        // init return.
        d.OK_but()->click();
    });
    EXPECT_EQ(shows, 1);
}

TEST_F(SetStatusDialog, AUserWhoseListHoldsTheOwnNameGetsTheLockedForm) {
    const struct {
        QString list;
        // Entries are compared whole and without regard to case: "OLI" in "Cal;OLI" matches Oli,
        // while "Olive" only begins with the name and does not.
        bool locked;
    } cases[] = {{"Cal;OLI", true}, {"oli", true}, {"Olive;Cal", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        set("Ben", rosterKeys::noProxy, c.list);
        run("Ben", [&](windowSetStatus& d) {
            EXPECT_EQ(d.canUpdate(), !c.locked);
            EXPECT_EQ(d.lock_pic()->isVisible(), c.locked);
            d.cancel_but()->click();
        });
    }

    // The tags and the $2 would show up as formatting or as a filled-in placeholder if the name
    // were not treated as plain text.
    const QString name = "Bo <b>x</b> $2";
    see(name, "127.0.0.3");
    set(name, rosterKeys::noProxy, "Oli");
    set(name, rosterKeys::status, "Out");
    set(name, rosterKeys::notes, "away\nall week");
    directory->changeData(name, rosterKeys::date, "1000000000", QString());
    const Results got = run(name, [&](windowSetStatus& d) {
        EXPECT_FALSE(d.status_cb()->isVisible());
        EXPECT_TRUE(d.status_txt()->isVisible());
        EXPECT_TRUE(d.status_txt()->isReadOnly());
        EXPECT_EQ(d.status_txt()->text(), "Out");
        EXPECT_FALSE(d.notesCanUpdate_txt()->isVisible());
        EXPECT_TRUE(d.notesCantUpdate_txt()->isVisible());
        EXPECT_TRUE(d.notesCantUpdate_txt()->isReadOnly());
        EXPECT_EQ(d.notesCantUpdate_txt()->toPlainText(), "away\nall week");
        // The private note is the one field still editable on the locked form, so the focus starts
        // there.
        EXPECT_EQ(d.focusWidget(), d.privateNotes_txt());
        EXPECT_EQ(d.OK_but()->text(), "OK");
        EXPECT_TRUE(d.name_txt()->text().startsWith(name + ": status updated on "))
            << "one pass: the name's own $2 stays";
        // The tool tip is read as rich text, so the name's tags survive into the plain text only
        // if they were escaped.
        QTextDocument tip;
        tip.setHtml(d.lock_pic()->toolTip());
        EXPECT_EQ(tip.toPlainText(),
                  "You have not been granted privileges to edit " + name + "'s status.");
        type(d.privateNotes_txt(), "owes me lunch");
        EXPECT_TRUE(d.OK_but()->isEnabled());
        d.OK_but()->click();
    });
    EXPECT_TRUE(got.ok);
    EXPECT_TRUE(got.doPrivate);
    EXPECT_EQ(got.privateNotes, "owes me lunch");
    EXPECT_FALSE(got.doPublic);
    EXPECT_EQ(got.status, "untouched");
}

TEST_F(SetStatusDialog, ResultsFollowTheChangeFlagsNotTheButton) {
    // A stored private note fills the field when the dialog opens. That filling does not count as
    // a change, which is why doPrivate stays false below.
    directory->privateNotes().writeNote("Ben", "old note");
    set("Ben", rosterKeys::notes, "public");
    const QString longStatus = QString(40, u'x');

    Results got = run("Ben", [&](windowSetStatus& d) {
        EXPECT_EQ(d.privateNotes_txt()->toPlainText(), "old note");
        // 40 characters go in and 32 come back: the limit is applied to the result.
        d.status_cb()->setEditText(longStatus);
        d.OK_but()->click();
    });
    EXPECT_TRUE(got.ok);
    EXPECT_TRUE(got.doPublic);
    EXPECT_EQ(got.status, QString(32, u'x'));
    EXPECT_EQ(got.notes, "public") << "the unchanged notes come back with the status";
    EXPECT_FALSE(got.doPrivate);
    EXPECT_EQ(got.privateNotes, "untouched");

    got = run("Ben", [&](windowSetStatus& d) {
        type(d.notesCanUpdate_txt(), "!");
        d.cancel_but()->click();
    });
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.doPublic) << "written, but the caller acts only on OK";

    // Each run starts with fresh Results, so the false flags are not left over from the run
    // before. The count of 2 comes from the two Ben dialogs above.
    got = run("Nobody", [](windowSetStatus&) {});
    EXPECT_FALSE(got.ok);
    EXPECT_FALSE(got.doPublic);
    EXPECT_EQ(shows, 2) << "a name without an entry opens nothing";
}

TEST_F(SetStatusDialog, TheBarNeverReachesAResult) {
    run("Ben", [&](windowSetStatus& d) {
        d.status_cb()->lineEdit()->setFocus();
        QTest::keyClicks(d.status_cb()->lineEdit(), "a|b");
        EXPECT_EQ(d.status_cb()->currentText(), "ab");
        // The cursor stands after the b, so dropping the bar neither moved it nor lost the letter
        // that followed.
        EXPECT_EQ(d.status_cb()->lineEdit()->cursorPosition(), 2);
        EXPECT_EQ(beeps.beeps, 1);

        // Each notes field beeps twice, once for the typed bar and once for the refused paste: 1
        // from the status field + 2 x 2 = 5. Typing drops just the bar, but a paste of "p|q" does
        // not turn into "pq".
        for (auto* field : {d.notesCanUpdate_txt(), d.privateNotes_txt()}) {
            type(field, "x|y");
            EXPECT_EQ(field->toPlainText(), "xy");
            QApplication::clipboard()->setText("p|q");
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->toPlainText(), "xy") << "a paste holding | is refused whole";
        }
        EXPECT_EQ(beeps.beeps, 5);
        d.cancel_but()->click();
    });
}

// Return in the status field presses Update, the default button; in a note it starts a line.
TEST_F(SetStatusDialog, ReturnInTheStatusFieldConfirms) {
    const Results got = run("Ben", [&](windowSetStatus& d) {
        type(d.notesCanUpdate_txt(), "a");
        QTest::keyClick(d.notesCanUpdate_txt(), Qt::Key_Return);
        EXPECT_EQ(d.notesCanUpdate_txt()->toPlainText(), "a\n");
        EXPECT_TRUE(d.isVisible());
        d.status_cb()->lineEdit()->setFocus();
        QTest::keyClicks(d.status_cb()->lineEdit(), "Away");
        QTest::keyClick(d.status_cb()->lineEdit(), Qt::Key_Return);
        // Reached with the dialog still open only if Return did not confirm; cancelling then makes
        // ok come back false, so the checks below fail plainly.
        if (d.isVisible()) {
            d.cancel_but()->click();
        }
    });
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.status, "Away");
}

// A user who never set a status has no date to tell.
TEST_F(SetStatusDialog, TheHeadingNamesAUserWithoutADateAlone) {
    // The fixture gives Ben no date, so the heading is the bare name without the "status updated
    // on" part.
    run("Ben", [&](windowSetStatus& d) {
        EXPECT_EQ(d.name_txt()->text(), "Ben");
        d.cancel_but()->click();
    });
}

// Qt keeps the menu bar's shortcuts from a window-modal dialog: the notes fields' own keys act.
TEST_F(SetStatusDialog, EditKeysWorkInTheFieldsWhileTheMenuBarIsBlocked) {
    QMenuBar bar(&parent);
    QAction* undo = bar.addMenu("Edit")->addAction("Undo");
    // Competes for the same Ctrl+Z the notes field uses; if the menu took the key, menuUndos would
    // rise and the text would stay.
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    int menuUndos = 0;
    QObject::connect(undo, &QAction::triggered, [&] { ++menuUndos; });

    run("Ben", [&](windowSetStatus& d) {
        auto* field = d.privateNotes_txt();
        type(field, "abc");
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(field->toPlainText(), "");
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->toPlainText(), "abc");
        // Undo takes back the latest edit only. The text goes from "abc" to empty by the cut, back
        // to "abc" by the paste, and to empty again here.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field->toPlainText(), "");
        d.cancel_but()->click();
    });
    EXPECT_EQ(menuUndos, 0);
}

TEST(SetStatusCut, CountsCharactersNeverSplittingAPair) {
    // One character stored as two QChars, a surrogate pair. With 31 letters before it, it is the
    // 32nd character and stays whole, making 33 QChars; after 32 letters it is dropped whole. With
    // a limit of 1, a single face keeps both its halves.
    const QString face = QString::fromUcs4(U"\U0001F600");
    const struct {
        QString text;
        qsizetype n;
        QString kept;
    } cases[] = {
        {"abc", 32, "abc"},
        {QString(31, u'a') + face + "b", 32, QString(31, u'a') + face},
        {QString(32, u'a') + face, 32, QString(32, u'a')},
        {face + face, 1, face},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windowSetStatus::firstCharacters(c.text, c.n), c.kept);
    }
}

} // namespace
} // namespace pax::testing

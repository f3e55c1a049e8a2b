/*
 * Checks the contextual menu of undoable edit fields by sending right clicks while a recording
 * backend answers in place of a user. Each test first tells the backend to dismiss the menu or
 * choose an entry by its text, because the answer is used while the click is being handled. The
 * click settles the selection, the entries are enabled to suit the field, and a chosen Cut or
 * Paste can be undone.
 */
#include "controls/undoerMenuHandler.h"
#include "controls/HCMenu.h"
#include "controls/beeper.h"
#include "controls/editFieldUndoableKeyChecker.h"
#include "tests/controls/RecordingMenuBackend.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace pax {
namespace {

class UndoerMenuHandlerTest : public ::testing::Test {
protected:
    UndoerMenuHandlerTest() {
        // The clipboard is shared by the whole process, so text left by an earlier test must not
        // leak into this one.
        QApplication::clipboard()->clear();
        field.setMenuBackend(menus);
        field.resize(300, 30);
    }

    // A contextual click on the character at index, as a right click sends it.
    void contextualClickAt(qint32 index) {
        // Walks right one pixel at a time along the middle of the field until the point maps to
        // index, so the test does not depend on font widths. An index that is never reached fails
        // the assertion, which leaves only this helper and not the calling test.
        QPoint at(0, field.height() / 2);
        while (at.x() < field.width() && field.cursorPositionAt(at) != index) {
            at.rx() += 1;
        }
        ASSERT_EQ(field.cursorPositionAt(at), index);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, field.mapToGlobal(at));
        QApplication::sendEvent(&field, &click);
    }

    // The entries of the latest menu and whether each was enabled.
    QList<std::pair<QString, bool>> offered() const {
        QList<std::pair<QString, bool>> out;
        // Needs at least one menu to have been shown, since last must not be called on an empty
        // list.
        const auto& shown = menus.shows.last();
        for (const auto& item : shown.byId(shown.menuId)->items) {
            out.append({item.text, item.enabled});
        }
        return out;
    }

    // Declared before the field, so it is destroyed after the field that uses it.
    test::RecordingMenuBackend menus;
    editFieldUndoableLine field;
};

using entries = QList<std::pair<QString, bool>>;

TEST_F(UndoerMenuHandlerTest, AClickInAWordSelectsTheWholeWordAndInASelectionKeepsIt) {
    field.QLineEdit::setText(QStringLiteral("we don't stop"));
    menus.dismiss();
    // Position 5 lies in "don't", characters 3 to 7, and the apostrophe must not split the word.
    contextualClickAt(5);
    EXPECT_EQ(field.selectedText(), QStringLiteral("don't"));
    EXPECT_EQ(offered(), (entries{{"Cut", true}, {"Copy", true}, {"Paste", true}}));

    // Start 1 and length 8 cover "e don't ", which cuts into "we"; a click at 4, inside it, must
    // not change it to whole words.
    field.select(1, 8);
    menus.dismiss();
    contextualClickAt(4);
    EXPECT_EQ(field.selectedText(), QStringLiteral("e don't "));
    EXPECT_EQ(menus.shows.size(), 2); // a new menu for each click
}

TEST_F(UndoerMenuHandlerTest, AfterCopyTheSelectionIsBackOnceTheClickIsHandled) {
    field.QLineEdit::setText(QStringLiteral("we don't stop"));
    menus.chooseText(QStringLiteral("Copy"));
    contextualClickAt(10);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("stop"));
    field.setCursorPosition(0); // what the widget's own handling of the click may do
    // Moving the cursor dropped the selection, so this holds only if the event loop later puts it
    // back.
    EXPECT_TRUE(QTest::qWaitFor([this] { return field.selectedText() == u"stop"; }, 5000));
}

TEST_F(UndoerMenuHandlerTest, CutAndPasteFromTheMenuAreUndoable) {
    field.QLineEdit::setText(QStringLiteral("we don't stop"));
    menus.chooseText(QStringLiteral("Cut"));
    // Position 1 selects and cuts "we", leaving " don't stop". There position 10 is the last
    // letter of "stop", which the paste replaces with "we". The two Undos take back the paste and
    // then the cut.
    contextualClickAt(1);
    EXPECT_EQ(field.text(), QStringLiteral(" don't stop"));
    menus.chooseText(QStringLiteral("Paste"));
    contextualClickAt(10);
    EXPECT_EQ(field.text(), QStringLiteral(" don't we"));
    field.history().undo();
    field.history().undo();
    EXPECT_EQ(field.text(), QStringLiteral("we don't stop"));
}

TEST_F(UndoerMenuHandlerTest, TheEntriesFollowTheField) {
    menus.dismiss();
    contextualClickAt(0); // an empty field: nothing selected
    // Paste is enabled although the clipboard was cleared, so an empty clipboard does not turn it
    // off.
    EXPECT_EQ(offered(), (entries{{"Cut", false}, {"Copy", false}, {"Paste", true}}));

    field.QLineEdit::setText(QStringLiteral("read only"));
    field.setReadOnly(true);
    menus.chooseText(QStringLiteral("Cut")); // disabled: runs nothing
    // The click selects "read", which enables Copy, while read-only disables the two entries that
    // would change the text.
    contextualClickAt(2);
    EXPECT_EQ(offered(), (entries{{"Cut", false}, {"Copy", true}, {"Paste", false}}));
    EXPECT_EQ(field.text(), QStringLiteral("read only"));
}

TEST_F(UndoerMenuHandlerTest, ADismissedMenuRunsNothing) {
    field.QLineEdit::setText(QStringLiteral("keep"));
    QApplication::clipboard()->setText(QStringLiteral("x"));
    menus.dismiss();
    contextualClickAt(2);
    EXPECT_EQ(field.text(), QStringLiteral("keep"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x"));
    EXPECT_FALSE(field.history().undoAvailable());
}

TEST_F(UndoerMenuHandlerTest, ACheckingFieldPastesOnlyWhatPassesItsFilter) {
    int beeps = 0;
    class countingBeeper : public beeper {
    public:
        explicit countingBeeper(int& n) : m_n(n) {}
        void beep() override { ++m_n; }

    private:
        int& m_n;
    } sound(beeps);
    editFieldUndoableKeyCheckerLine note;
    note.setBeeper(sound);
    note.setMenuBackend(menus);
    note.init(true, QStringLiteral("|"));
    // The text contains the character given to init, so the whole paste is refused with a single
    // beep instead of going in as "ab".
    QApplication::clipboard()->setText(QStringLiteral("a|b"));
    menus.chooseText(QStringLiteral("Paste"));
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    QApplication::sendEvent(&note, &click);
    EXPECT_EQ(note.text(), QString());
    EXPECT_EQ(beeps, 1);
}

} // namespace
} // namespace pax

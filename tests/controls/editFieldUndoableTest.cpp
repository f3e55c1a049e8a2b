/*
 * Checks the undo history of the single-line and multi-line edit fields against the keys, menu
 * actions and direct calls that change their text. Keys are offered to the keyDown or commandKey
 * callback, and go on to the field or Qt when it returns false. Where a test needs starting text
 * with no history, it uses Qt's own setters. The last test covers the word search, which needs no
 * widget.
 */
#include "controls/editFieldUndoableWidget.h"
#include "controls/editFieldUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace pax {
namespace {

// Records the items a field enables.
class recordingEnabler : public menuItemEnabler {
public:
    void enableItem(const QString& itemName) override { items.insert(itemName); }
    QSet<QString> items;
};

QSet<QString> enabledItems(editFieldUndoable& field) {
    recordingEnabler enabler;
    field.enableMenuItems(enabler);
    return enabler.items;
}

// A key with its text, as a keyboard with that character would send it.
void typeText(QWidget& widget, const QString& text) {
    // The field must work from the text alone, as the key code is 0. sendEvent() delivers before
    // it returns, so the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
}

class EditFieldUndoableTest : public ::testing::Test {
protected:
    EditFieldUndoableTest() {
        QApplication::clipboard()->clear();
        // Returning false lets the key go on, so this callback listens without changing the
        // outcome. The commandKey one reads its flag at the time of the call, so a test can switch
        // it midway.
        line.keyDown = [this](const QString& key) {
            keyDowns << key;
            return false;
        };
        line.commandKey = [this](const QString& key) {
            commandKeys << key;
            return consumeCommandKeys;
        };
    }

    editFieldUndoableLine line;
    editFieldUndoableMultiLine note;
    QStringList keyDowns;
    QStringList commandKeys;
    bool consumeCommandKeys = false;
};

TEST_F(EditFieldUndoableTest, NavigationKeysAndEnterRecordNothingAndReachQt) {
    // Each key starts with the caret at 2 in hello: Left gives 1, Right 3, Home 0, End 5, and the
    // rest leave it there.
    const std::pair<Qt::Key, qint32> keys[] = {
        {Qt::Key_Left, 1},     {Qt::Key_Right, 3}, {Qt::Key_Home, 0},  {Qt::Key_End, 5},
        {Qt::Key_Tab, 2},      {Qt::Key_Up, 2},    {Qt::Key_Down, 2},  {Qt::Key_PageUp, 2},
        {Qt::Key_PageDown, 2}, {Qt::Key_Enter, 2}, {Qt::Key_Return, 2}};
    line.QLineEdit::setText(QStringLiteral("hello"));
    for (const auto& [key, caret] : keys) {
        SCOPED_TRACE(key);
        line.setCursorPosition(2);
        keyDowns.clear();
        QTest::keyClick(&line, key);
        EXPECT_EQ(keyDowns.size(), 1);
        EXPECT_EQ(line.selStart(), caret);
        EXPECT_EQ(line.text(), QStringLiteral("hello"));
        EXPECT_FALSE(line.history().undoAvailable());
    }
}

TEST_F(EditFieldUndoableTest, ReturnIsTypedOnlyInAMultiLineField) {
    QTest::keyClicks(&note, QStringLiteral("ab"));
    QTest::keyClick(&note, Qt::Key_Return);
    QTest::keyClicks(&note, QStringLiteral("c"));
    EXPECT_EQ(note.toPlainText(), QStringLiteral("ab\nc"));
    // A single undo empties the field, so the line break belongs to the same step as the letters.
    // Qt's own undo is off in the document, which keeps it from competing with the field's
    // history.
    note.history().undo();
    EXPECT_EQ(note.toPlainText(), QString()); // one run of typing
    EXPECT_FALSE(note.document()->isUndoRedoEnabled());
}

TEST_F(EditFieldUndoableTest, NonAsciiTypingMergesWithTheRest) {
    QTest::keyClicks(&line, QStringLiteral("caf"));
    typeText(line, QStringLiteral("é"));
    EXPECT_EQ(line.text(), QStringLiteral("café"));
    line.history().undo();
    EXPECT_EQ(line.text(), QString());
}

TEST_F(EditFieldUndoableTest, CtrlKeysGoToTheCommandKeyEventAndOnToQt) {
    line.QLineEdit::setText(QStringLiteral("one two"));
    line.setCursorPosition(7);
    QTest::keyClick(&line, Qt::Key_Backspace, Qt::ControlModifier);
    // The callback gets Backspace as character 8 and returns false, so Qt deletes the word before
    // the caret. The field's history does not record that deletion.
    EXPECT_EQ(commandKeys, QStringList{QString(QChar(8))});
    EXPECT_EQ(line.text(), QStringLiteral("one ")); // Qt's own word deletion
    EXPECT_FALSE(line.history().undoAvailable());

    consumeCommandKeys = true;
    QTest::keyClick(&line, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(line.text(), QStringLiteral("one "));

    keyDowns.clear();
    commandKeys.clear();
    QTest::keyClick(&line, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(keyDowns.isEmpty());
    EXPECT_TRUE(commandKeys.isEmpty());
}

TEST_F(EditFieldUndoableTest, UndoAndRedoKeysUseTheFieldsHistory) {
    QTest::keyClicks(&line, QStringLiteral("abc"));
    QTest::keyClick(&line, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(line.text(), QString());
    QTest::keyClick(&line, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(line.text(), QStringLiteral("abc"));
    EXPECT_EQ(commandKeys, QStringList{QStringLiteral("z")}); // Ctrl+Shift raises no event
}

TEST_F(EditFieldUndoableTest, APasteRightAfterTypingIsItsOwnAction) {
    QTest::keyClicks(&line, QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    EXPECT_TRUE(line.menuItemAction(QStringLiteral("EditPaste")));
    EXPECT_EQ(line.text(), QStringLiteral("abxy"));
    // Undo takes back xy but not ab, though no caret move separates the typing from the paste.
    line.history().undo();
    EXPECT_EQ(line.text(), QStringLiteral("ab"));
}

TEST_F(EditFieldUndoableTest, SetTextThenUndoGivesTheOldTextSelected) {
    note.setPlainText(QStringLiteral("old\nlines"));
    note.setText(QStringLiteral("new"));
    EXPECT_EQ(note.toPlainText(), QStringLiteral("new"));
    note.menuItemAction(QStringLiteral("EditUndo"));
    EXPECT_EQ(note.toPlainText(), QStringLiteral("old\nlines"));
    // The selection reads with plain line feeds, where QTextCursor::selectedText() would give
    // paragraph separators.
    EXPECT_EQ(note.selText(), QStringLiteral("old\nlines"));
}

TEST_F(EditFieldUndoableTest, CutGoesToTheClipboardAndUndoBringsItBackSelected) {
    line.QLineEdit::setText(QStringLiteral("hello"));
    line.select(1, 3);
    EXPECT_TRUE(line.menuItemAction(QStringLiteral("EditCut")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ell"));
    EXPECT_EQ(line.text(), QStringLiteral("ho"));
    line.menuItemAction(QStringLiteral("EditUndo"));
    EXPECT_EQ(line.text(), QStringLiteral("hello"));
    EXPECT_EQ(line.selectedText(), QStringLiteral("ell"));
}

TEST_F(EditFieldUndoableTest, TheEditItemsAreEnabledAsTheFieldStands) {
    // The clipboard was cleared and nothing is typed or selected, so selecting all is the one item
    // left, even for an empty field.
    EXPECT_EQ(enabledItems(line), QSet<QString>{QStringLiteral("EditSelectAll")});
    QTest::keyClicks(&line, QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("x"));
    line.doSelectAll();
    EXPECT_EQ(enabledItems(line), (QSet<QString>{"EditSelectAll", "EditUndo", "EditCut", "EditCopy",
                                                 "EditClear", "EditPaste"}));
    line.setReadOnly(true);
    // Read-only drops undo along with cut, clear and paste, though the field has typing that could
    // be undone.
    EXPECT_EQ(enabledItems(line), (QSet<QString>{"EditSelectAll", "EditCopy"}));
    EXPECT_FALSE(line.menuItemAction(QStringLiteral("EditCut")));
    QTest::keyClick(&line, Qt::Key_X);
    EXPECT_EQ(line.text(), QStringLiteral("ab"));
}

TEST(EditFieldUtils, WordsAreLettersAndApostrophes) {
    const struct {
        const char* text;
        qint32 at, start, length;
    } cases[] = {{"don't stop", 2, 0, 5},
                 {"don't stop", 5, 0, 5},
                 {"don't stop", 7, 6, 4},
                 {"ab1cd", 4, 3, 2},
                 {"a-b_c", 2, 2, 1},
                 {"x  y", 2, 2, 0},
                 {"", 0, 0, 0}};
    // The start goes in as a position and comes back as the start of the word around it. A
    // position just behind a word still belongs to it, as 5 does in "don't stop". Between the two
    // spaces of "x  y" the length is 0 and the start stays at 2. Length begins at -1 so that a
    // result left unset would show.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        qint32 start = c.at;
        qint32 length = -1;
        editFieldUtils::editFieldFindWordPosition(QString::fromUtf8(c.text), start, length);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(length, c.length);
    }
}

} // namespace
} // namespace pax

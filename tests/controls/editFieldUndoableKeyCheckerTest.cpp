/*
 * Types, pastes and sends command keys to filtered edit fields, and checks the resulting text
 * together with the number of beeps. A filter is either the set of allowed characters or, with the
 * exclude flag, the set of refused ones. Typed characters are refused one by one, a paste is
 * refused as a whole, and a Ctrl key can sweep out refused characters already in the text.
 */
#include "controls/editFieldUndoableKeyChecker.h"
#include "controls/beeper.h"

#include "tests/controls/CountingBeeper.h"
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace pax {
namespace {

using test::countingBeeper;

// Types keys; the key character codes stand for their keys (8 Backspace, 13 Return...).
void typeKeys(QWidget& field, const QString& keys) {
    static const std::map<char16_t, Qt::Key> special = {
        {1, Qt::Key_Home},    {3, Qt::Key_Enter},   {4, Qt::Key_End},       {8, Qt::Key_Backspace},
        {9, Qt::Key_Tab},     {11, Qt::Key_PageUp}, {12, Qt::Key_PageDown}, {13, Qt::Key_Return},
        {28, Qt::Key_Left},   {29, Qt::Key_Right},  {30, Qt::Key_Up},       {31, Qt::Key_Down},
        {127, Qt::Key_Delete}};
    for (const QChar c : keys) {
        const auto key = special.find(c.unicode());
        if (key != special.end()) {
            QTest::keyClick(&field, key->second);
        } else {
            QTest::keyClick(&field, char(c.toLatin1()));
        }
    }
}

const QString kDigits = QStringLiteral("0123456789");

TEST(EditFieldUndoableKeyChecker, TheFiltersTakeAndRefuseKeys) {
    // The "digits edit keys" row goes 123, Backspace to 12, Left to stand between 1 and 2, 4 to
    // give 142, then Right and Tab, without a beep. Its string is split because \x1c directly
    // followed by 4 would be read as one longer hex escape. The seven beeps of the next row come
    // from Delete, Up, Down, Home, End, PageUp and PageDown.
    const struct {
        const char* name;
        bool multiLine, exclude;
        QString chars;
        const char* keys;
        const char* wantText;
        int wantBeeps;
    } cases[] = {
        {"digits", false, false, kDigits, "12a3", "123", 1},
        {"digits edit keys", false, false, kDigits,
         "123\b\x1c"
         "4\x1d\t",
         "142", 0},
        {"digits refuse the other keys", false, false, kDigits, "1\x7f\x1e\x1f\x01\x04\x0b\x0c",
         "1", 7},
        // Return and Enter go on to the window (its default button), never filtered.
        {"digits pass Return and Enter on", false, false, kDigits, "1\r\x03", "1", 0},
        {"address", false, false, QStringLiteral("0123456789."), "10.0.0.x", "10.0.0.", 1},
        {"name", false, true, QStringLiteral(";|"), "a;b|c\r", "abc", 2},
        {"note", true, true, QStringLiteral("|"), "a|b\r;", "ab\n;", 1},
        {"not yet configured", false, false, QString(), "ab", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        countingBeeper beeps;
        editFieldUndoableKeyCheckerLine line;
        editFieldUndoableKeyCheckerMultiLine note;
        // The cast gives both branches one type. Filter calls go through this base, key clicks
        // through the QWidget side of the same object.
        editFieldUndoableKeyChecker& field =
            c.multiLine ? static_cast<editFieldUndoableKeyChecker&>(note) : line;
        field.setBeeper(beeps);
        // A null set means init() is skipped, and the unconfigured field then refuses what is
        // typed.
        if (!c.chars.isNull()) {
            field.init(c.exclude, c.chars);
        }
        typeKeys(c.multiLine ? static_cast<QWidget&>(note) : line, QString::fromUtf8(c.keys));
        EXPECT_EQ(field.fieldText(), QString::fromUtf8(c.wantText));
        EXPECT_EQ(beeps.beeps, c.wantBeeps);
    }
}

class KeyCheckerPasteTest : public ::testing::Test {
protected:
    // The clipboard is shared by the whole application, so text from an earlier test must go. Both
    // fields report to one beeper, so its count is their sum.
    KeyCheckerPasteTest() {
        QApplication::clipboard()->clear();
        digits.setBeeper(beeps);
        digits.init(false, kDigits);
        note.setBeeper(beeps);
        note.init(true, QStringLiteral("|"));
    }

    countingBeeper beeps;
    editFieldUndoableKeyCheckerLine digits;
    editFieldUndoableKeyCheckerMultiLine note;
};

// One letter in 80a0 rejects the paste: the action still counts as handled, yet neither text nor
// history changes. An accepted paste is its own undo step, so undoing 18080 gives back the typed
// 1.
TEST_F(KeyCheckerPasteTest, APasteIsAllOrNothing) {
    QApplication::clipboard()->setText(QStringLiteral("80a0"));
    EXPECT_TRUE(digits.menuItemAction(QStringLiteral("EditPaste")));
    EXPECT_EQ(digits.text(), QString());
    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_FALSE(digits.history().undoAvailable());

    QTest::keyClicks(&digits, QStringLiteral("1"));
    QApplication::clipboard()->setText(QStringLiteral("8080"));
    EXPECT_TRUE(digits.menuItemAction(QStringLiteral("EditPaste")));
    EXPECT_EQ(digits.text(), QStringLiteral("18080"));
    digits.history().undo();
    EXPECT_EQ(digits.text(), QStringLiteral("1"));

    QApplication::clipboard()->setText(QStringLiteral("a|b"));
    note.doPaste(); // the contextual menu's Paste
    EXPECT_EQ(note.toPlainText(), QString());
    EXPECT_EQ(beeps.beeps, 2);
}

// One line holds no line end and no tab, whatever the filter lets through.
TEST_F(KeyCheckerPasteTest, ASingleLineRefusesPastedLineEndsAndTabs) {
    countingBeeper nameBeeps;
    editFieldUndoableKeyCheckerLine name;
    name.setBeeper(nameBeeps);
    name.init(true, QStringLiteral(";|"));
    for (const char* text : {"Ann\nBea", "Ann\r", "Ann\tBea", "80\t80"}) {
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        for (editFieldUndoableKeyCheckerLine* field : {&name, &digits}) {
            field->doPaste();
            EXPECT_EQ(field->text(), QString()) << text;
        }
    }
    // Four texts in two fields. The name field's filter would let line ends and tabs through, so
    // its four refusals come from the single-line rule alone.
    EXPECT_EQ(nameBeeps.beeps + beeps.beeps, 8);
    QApplication::clipboard()->setText(QStringLiteral("a\tb\nc"));
    note.doPaste();
    EXPECT_EQ(note.toPlainText(), QStringLiteral("a\tb\nc")) << "a note has lines";
}

TEST_F(KeyCheckerPasteTest, EditPasteIsLeftUnhandledWithoutTextOnTheClipboard) {
    EXPECT_FALSE(digits.menuItemAction(QStringLiteral("EditPaste")));
    EXPECT_EQ(beeps.beeps, 0);
}

TEST_F(KeyCheckerPasteTest, ACtrlKeyRemovesOnlyTheRefusedCharactersUndoably) {
    // setText() does not apply the filter, which puts a refused character in place for the Ctrl
    // key to find. Taking out the bar leaves the spaces on both sides of it.
    note.setText(QStringLiteral("back | soon"));
    QTest::keyClick(&note, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(note.toPlainText(), QStringLiteral("back  soon"));
    EXPECT_EQ(beeps.beeps, 1);
    note.history().undo();
    EXPECT_EQ(note.toPlainText(), QStringLiteral("back | soon"));
}

TEST_F(KeyCheckerPasteTest, ARefusedCtrlKeyNeverReachesTheCommandKeyEvent) {
    int commandKeys = 0;
    // Captures a local by reference while the field belongs to the fixture, so no command key may
    // be sent after this body ends.
    digits.commandKey = [&commandKeys](const QString&) {
        ++commandKeys;
        return true;
    };
    QTest::keyClick(&digits, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_EQ(commandKeys, 0);
    QTest::keyClick(&digits, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(beeps.beeps, 1); // Ctrl+Shift passes the filter by
}

// No menu bar takes the edit keys while a modal dialog is open: they still edit, never beep.
TEST_F(KeyCheckerPasteTest, EditKeysThatReachTheFieldActAsTheEditMenu) {
    QTest::keyClicks(&digits, QStringLiteral("12"));
    QTest::keyClick(&digits, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(digits.selText(), QStringLiteral("12"));
    QTest::keyClick(&digits, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(digits.text(), QString());
    QTest::keyClick(&digits, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(digits.text(), QStringLiteral("12"));
    // The undo brings the cut text back selected, so the paste replaces it; otherwise the result
    // would be 1212.
    QTest::keyClick(&digits, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(digits.text(), QStringLiteral("12"));
    EXPECT_EQ(beeps.beeps, 0);
}

} // namespace
} // namespace pax

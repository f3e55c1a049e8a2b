/*
 * Checks the undo history on an in-memory edit field by running edits and comparing the text, the
 * selection and what can still be undone or redone. Edits enter through keyPress and insertText,
 * which record actions in the field's history. Consecutive typing or Backspaces merge into one
 * action where a single Undo or Redo can still handle them exactly, and other edits start a new
 * one. A new action or a merge empties the redo side.
 */
#include "controls/EditFieldDeleteAction.h"
#include "controls/EditFieldInsertAction.h"
#include "tests/controls/MemoryEditField.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pax {
namespace {

using test::MemoryEditField;

// Runs a script of edits: "t:abc" types each character, "p:abc" inserts as an action of its
// own, "s:1,2" selects, "bs" Backspace, "del" forward Delete, "u" Undo, "r" Redo.
void run(MemoryEditField<>& field, const QString& script) {
    // Steps are separated by spaces, so a script cannot type a space.
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        // Cuts off the two-character prefix; steps that take no argument leave arg unused.
        const QString arg = step.mid(2);
        if (step.startsWith(u"t:")) {
            for (const QChar c : arg) {
                field.keyPress(QString(c), false, false);
            }
        } else if (step.startsWith(u"p:")) {
            field.insertText(arg, true);
        } else if (step.startsWith(u"s:")) {
            const QStringList at = arg.split(u',');
            field.select(at.at(0).toInt(), at.at(1).toInt());
        } else if (step == u"bs") {
            field.keyPress(QString(QChar(editFieldUndoable::kBackspace)), false, false);
        } else if (step == u"del") {
            field.keyPress(QString(QChar(editFieldUndoable::kDelete)), false, false);
        } else if (step == u"u") {
            field.history().undo();
        } else if (step == u"r") {
            field.history().redo();
        } else {
            // FAIL returns from this helper only, so the caller goes on to its own checks with the
            // failure recorded.
            FAIL() << "unknown step " << step.toStdString();
        }
    }
}

// A row gives the starting text and selection, the script, and the text and selection wanted after
// it. wantUndo and wantRedo are 1 when that stack must have something and 0 when it must be empty.
struct undoCase {
    const char* name;
    const char* text;
    qint32 start, length;
    const char* script;
    const char* wantText;
    qint32 wantStart, wantLength;
    int wantUndo = -1; // -1: not checked
    int wantRedo = -1;
};

TEST(Undoer, EditsUndoAndRedoWithTheSelectionOfEachStep) {
    // In "typing then Backspaces", t:abc is one action and the two Backspaces another, so one Undo
    // gives "abc" with the caret at 3 and leaves something on both stacks. In "Backspace after
    // forward delete", "abcd" loses b and becomes "acd", then loses c and becomes "ad"; two Undos
    // put back c and then b. In the last row x is typed into "ab" and undone, and typing c then
    // merges with the first typing into "abc", which leaves nothing to redo.
    const undoCase cases[] = {
        {"typing is one action", "", 0, 0, "t:abc u", "", 0, 0, 0, 1},
        {"redo of typing", "", 0, 0, "t:abc u r", "abc", 3, 0, 1, 0},
        {"typing over a selection", "abc", 1, 1, "t:x", "axc", 2, 0},
        {"undo selects what was replaced", "abc", 1, 1, "t:x u", "abc", 1, 1},
        {"redo after the caret moved", "abc", 1, 1, "t:x u s:3,0 r", "axc", 2, 0},
        {"a Backspace run", "hello", 5, 0, "bs bs bs", "he", 2, 0},
        {"a Backspace run is one undo", "hello", 5, 0, "bs bs bs u", "hello", 5, 0, 0, 1},
        {"typing then Backspaces", "", 0, 0, "t:abc bs bs u", "abc", 3, 0, 1, 1},
        {"forward delete", "abc", 0, 0, "del u", "abc", 0, 0},
        {"forward deletes do not merge", "abc", 0, 0, "del del u", "bc", 0, 0, 1, 1},
        {"Backspace on a selection", "hello", 1, 3, "bs", "ho", 1, 0},
        {"undo of a deleted selection", "hello", 1, 3, "bs u", "hello", 1, 3, 0, 1},
        {"Backspace at 0 records nothing", "abc", 0, 0, "bs", "abc", 0, 0, 0, 0},
        {"Delete at the end records nothing", "abc", 3, 0, "del", "abc", 3, 0, 0, 0},
        {"a new action empties redo", "", 0, 0, "t:ab u t:c", "c", 1, 0, 1, 0},
        {"a paste after typing is its own", "", 0, 0, "t:ab p:xy u", "ab", 2, 0, 1, 1},
        {"empty stacks change nothing", "abc", 1, 0, "u r", "abc", 1, 0, 0, 0},
        // A Backspace next to a forward deletion is its own action: merged, Undo would
        // put the two characters back swapped.
        {"Backspace after forward delete", "abcd", 1, 0, "del s:2,0 bs u u", "abcd", 1, 0},
        // Merged into a deleted selection, a Redo would delete only part of it.
        {"Backspace after a deleted selection", "abcd", 1, 2, "bs bs u", "ad", 1, 0, 1, 1},
        // The Redo deletes the recorded selection, not whatever is selected at the time.
        {"redo of a deleted selection", "abcd", 1, 2, "bs u s:0,0 r", "ad", 1, 0},
        // A merge after an Undo empties redo: the undone edit no longer fits the text.
        {"a merge empties redo", "", 0, 0, "t:ab s:0,0 t:x u s:2,0 t:c", "abc", 3, 0, 1, 0},
    };
    for (const undoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has a field of its own, so no history carries over to the next.
        MemoryEditField<> field(QString::fromUtf8(c.text), c.start, c.length);
        run(field, QString::fromUtf8(c.script));
        EXPECT_EQ(field.fieldText(), QString::fromUtf8(c.wantText));
        EXPECT_EQ(field.selStart(), c.wantStart);
        EXPECT_EQ(field.selLength(), c.wantLength);
        if (c.wantUndo >= 0) {
            EXPECT_EQ(field.history().undoAvailable(), c.wantUndo == 1);
        }
        if (c.wantRedo >= 0) {
            EXPECT_EQ(field.history().redoAvailable(), c.wantRedo == 1);
        }
    }
}

TEST(Undoer, ABackspaceRunRecordsItsCountAndText) {
    MemoryEditField<> field(QStringLiteral("hello"), 5);
    // The script has to run before the next statement, whose local variable run hides the function
    // of that name.
    run(field, QStringLiteral("bs bs bs"));
    // The cast yields null unless the latest action is a deletion, so the assertion below checks
    // its kind as well.
    const auto* run = dynamic_cast<EditFieldDeleteAction*>(field.history().getLastAction());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->charsDeleted(), 3);
    // The Backspaces removed o, l and l in that order, but the text is kept in reading order, as
    // Undo has to put it back.
    EXPECT_EQ(run->replacedText(), QStringLiteral("llo"));
}

TEST(Undoer, AHundredActionsAreUndoneInTurn) {
    MemoryEditField<> field;
    for (int i = 0; i < 100; ++i) {
        // With true each digit is an action of its own, so the 100 inserts take 100 Undos.
        field.insertText(QString::number(i % 10), true);
    }
    for (int i = 99; i >= 0; --i) {
        // Before each Undo the text holds i + 1 digits: 100 when i is 99, and 1 when i is 0. The
        // assertion stops the loop at the first step that is off.
        ASSERT_EQ(field.fieldText().size(), i + 1);
        field.history().undo();
    }
    EXPECT_EQ(field.fieldText(), QString());
    EXPECT_FALSE(field.history().undoAvailable());
    // The last action is taken from what can still be undone, so it is null again after the final
    // Undo.
    EXPECT_EQ(field.history().getLastAction(), nullptr);
}

TEST(Undoer, TheActionInProgressIsSetOnlyWhileAnActionRuns) {
    // Records at each call whether the history names this very action as the one in progress.
    class probe : public undoableAction {
    public:
        explicit probe(undoer& u) : m_u(u) {}
        void doAction() override { seen.push_back(m_u.actionInProgress() == this); }
        void undoAction() override { seen.push_back(m_u.actionInProgress() == this); }
        std::vector<bool> seen;

    private:
        undoer& m_u;
    };
    undoer u;
    auto action = std::make_shared<probe>(u);
    u.newAction(action);
    u.undo();
    u.redo();
    // The three entries come from newAction, which runs the action at once, then from undo and
    // redo.
    EXPECT_EQ(action->seen, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(u.actionInProgress(), nullptr);
}

} // namespace
} // namespace pax

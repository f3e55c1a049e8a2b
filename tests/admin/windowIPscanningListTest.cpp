/*
 * Tests the scan-range list dialog by running init() with its outside calls replaced: listRun puts
 * a scripted user in place of the modal loop and a queue of scripted answers behind the address
 * editor that the dialog opens. The range text, the timeout and the connection limit go in by
 * reference, and the tests compare them once init() has returned, true for OK and false for
 * Cancel. In that text a range is its first address, end number, port, t or f for the box, and
 * comment, with commas between ranges. One test uses the real modal loop instead and waits for the
 * shared dialog to go.
 */
#include "ui/admin/windowIPscanningList.h"

#include "controls/beeper.h"
#include "settings/IPscanRange.h"
#include "tests/controls/CountingBeeper.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace pax {
namespace {

using test::countingBeeper;

// What the address editor showed when it opened.
struct editorView {
    QString address;
    QString rangeEnd;
    QString port;
    QString comment;
    bool active = false;
};

// Runs the list editor: the user acts through the dialog during its modal run, and each opening
// of the address editor is answered by the next scripted answer (none left: Cancel).
struct listRun {
    std::function<void(windowIPscanningList&)> user;
    std::deque<std::function<void(windowIPscanning&)>> editorAnswers;
    std::vector<editorView> editorViews;
    std::vector<QString> alerts;
    countingBeeper beeps;
    QString localAddress = QStringLiteral("127.0.0.9");

    // The seams capture this object and point at its beeps, so it has to stay alive while init()
    // runs.
    bool on(QString& text, qint32& timeout, qint32& maxConnections) {
        windowIPscanningListSeams seams;
        seams.runModal = [this](windowIPscanningList& dialog) {
            // A field gets the focus only in an active window, and retype() depends on the focus.
            dialog.activateWindow();
            user(dialog);
        };
        seams.addressEditor.runModal = [this](windowIPscanning& editor) {
            // Recorded before an answer acts, so the view holds what the editor opened with and
            // not what was typed later.
            editorViews.push_back({editor.address_txt().text(), editor.rangeEnd_txt().text(),
                                   editor.port_txt().text(), editor.comment_txt().text(),
                                   editor.Active_chk().isChecked()});
            if (editorAnswers.empty()) {
                QTest::mouseClick(&editor.cancel_but(), Qt::LeftButton);
                return;
            }
            // Taken off the queue before it runs, so the next opening finds the next answer at the
            // front.
            auto answer = std::move(editorAnswers.front());
            editorAnswers.pop_front();
            answer(editor);
        };
        seams.addressEditor.showAlert = [this](qint32, const QString& message, const QString&) {
            alerts.push_back(message);
        };
        // Has to follow the assignment above, since it copies that function; both dialogs then
        // report into the same alerts vector.
        seams.showAlert = seams.addressEditor.showAlert;
        seams.listenPort = [] { return 23142; };
        seams.localAddress = [this] { return localAddress; };
        // The list dialog and the address editor share one counter, so a beep count covers both.
        seams.refusalBeep = &beeps;
        seams.addressEditor.refusalBeep = &beeps;
        return windowIPscanningList::shared(seams).init(text, timeout, maxConnections);
    }
};

// Sends real keys, which pass through a field's key filter where setText() would go round it. The
// Backspace removes the whole selection, so an empty text leaves the field empty.
void retype(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, text);
}

// The address editor's answer: the given address (and range end, when not empty), then OK.
std::function<void(windowIPscanning&)> confirmAs(const QString& address,
                                                 const QString& end = QString()) {
    // Captured by value, because the answer runs long after the caller's temporary strings have
    // gone.
    return [address, end](windowIPscanning& editor) {
        retype(editor.address_txt(), address);
        if (editor.range_chk().isChecked() != !end.isEmpty()) {
            QTest::mouseClick(&editor.range_chk(), Qt::LeftButton);
        }
        if (!end.isEmpty()) {
            // Typed after the box is set, since the end field is disabled while Range is unchecked
            // and would ignore the keys.
            retype(editor.rangeEnd_txt(), end);
        }
        QTest::mouseClick(&editor.ok_but(), Qt::LeftButton);
    };
}

// Accepts what the editor proposes, which lets a test see the values New supplies by itself.
std::function<void(windowIPscanning&)> confirmUnchanged() {
    return [](windowIPscanning& editor) { QTest::mouseClick(&editor.ok_but(), Qt::LeftButton); };
}

QStringList rowTexts(const windowIPscanningList& dialog) {
    QStringList rows;
    for (int row = 0; row < dialog.ranges().topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = dialog.ranges().topLevelItem(row);
        rows.append((item->checkState(0) == Qt::Checked ? "[x] " : "[ ] ") + item->text(0) + " | " +
                    item->text(1));
    }
    return rows;
}

// A view takes a double-click only after the press that starts it.
void doubleClick(QWidget* viewport, QPoint at) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

// Making a row current also selects it, and Edit and Delete are enabled only with a selection.
void select(windowIPscanningList& dialog, int row) {
    dialog.ranges().setCurrentItem(dialog.ranges().topLevelItem(row));
}

// One single address, one unchecked range and one range whose end lies below its start. The list
// takes the last one as it is; only the address editor refuses such an end.
const QString kThree = QStringLiteral(
    "127.0.0.2-2:23142:t=Desk,127.0.0.10-20:23143:f=Lab,127.0.0.9-5:23142:t=Backwards");

// Each case gives the input, the rows shown and the text after OK. The piece "nonsense" is missing
// from both results, so OK builds the text from the rows and does not hand back the input.
TEST(WindowIPscanningListTest, ShowsTheRangesInTextOrderAndOkWritesThemBackUnchanged) {
    const struct {
        const char* what;
        QString text;
        QStringList rows;
        QString written;
    } cases[] = {
        {"three ranges",
         kThree,
         {"[x] 127.0.0.2 | Desk", "[ ] 127.0.0.10-20 | Lab", "[x] 127.0.0.9-5 | Backwards"},
         kThree},
        {"an unreadable piece is left out",
         "127.0.0.3-3:23142:t=A,nonsense,127.0.0.4-6:23142:t=",
         {"[x] 127.0.0.3 | A", "[x] 127.0.0.4-6 | "},
         "127.0.0.3-3:23142:t=A,127.0.0.4-6:23142:t="},
        {"equal ranges stay two rows",
         "127.0.0.3-3:23142:t=A,127.0.0.3-3:23142:t=A",
         {"[x] 127.0.0.3 | A", "[x] 127.0.0.3 | A"},
         "127.0.0.3-3:23142:t=A,127.0.0.3-3:23142:t=A"},
        {"empty", "", {}, ""},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        qint32 timeout = 2;
        qint32 maxConnections = 50;
        listRun run;
        QStringList shown;
        run.user = [&](windowIPscanningList& dialog) {
            // Read during the modal run, because the shared dialog may be gone once on() has
            // returned.
            shown = rowTexts(dialog);
            EXPECT_EQ(dialog.timeout().text(), "2") << c.what;
            EXPECT_EQ(dialog.maxConnections().text(), "50") << c.what;
            // Nothing is selected on opening, even when the list has rows.
            EXPECT_FALSE(dialog.edit_but().isEnabled()) << c.what;
            EXPECT_FALSE(dialog.delete_but().isEnabled()) << c.what;
            // Holds for the empty list too: OK depends on the two numbers, not on the rows.
            EXPECT_TRUE(dialog.ok_but().isEnabled()) << c.what;
            QTest::mouseClick(&dialog.ok_but(), Qt::LeftButton);
        };
        EXPECT_TRUE(run.on(text, timeout, maxConnections)) << c.what;
        EXPECT_EQ(shown, c.rows) << c.what;
        EXPECT_EQ(text, c.written) << c.what;
        EXPECT_EQ(timeout, 2) << c.what;
        EXPECT_EQ(maxConnections, 50) << c.what;
    }
}

// Without a seam the dialog runs its own modal loop; OK there must leave the shared editor alive
// until its answer is read, and gone once the program's loop runs again.
TEST(WindowIPscanningListTest, ARealModalRunReadsTheAnswerBeforeTheSharedEditorGoes) {
    windowIPscanningListSeams seams;
    seams.listenPort = [] { return 23142; };
    seams.localAddress = [] { return QStringLiteral("127.0.0.9"); };
    QPointer<windowIPscanningList> dialog = &windowIPscanningList::shared(seams);
    // Queued before init() blocks, so it fires inside the modal loop. The dialog is its context
    // object, so the timer does nothing if the dialog has gone by then.
    QTimer::singleShot(0, dialog, [dialog] {
        retype(dialog->timeout(), QStringLiteral("7"));
        QTest::mouseClick(&dialog->ok_but(), Qt::LeftButton);
    });
    QString text = kThree;
    qint32 timeout = 2;
    qint32 maxConnections = 50;
    // Blocks until the queued click on OK. The dialog is still used by init() after its loop ends,
    // so it may be deleted only from a later turn of the event loop.
    EXPECT_TRUE(dialog->init(text, timeout, maxConnections));
    EXPECT_EQ(text, kThree);
    EXPECT_EQ(timeout, 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
}

TEST(WindowIPscanningListTest, CancelAfterChangesLeavesAllThreeArgumentsAlone) {
    // OK would drop the unreadable piece, so finding it afterwards proves that Cancel wrote
    // nothing back, not even a tidied copy.
    QString text = kThree + QStringLiteral(",nonsense");
    qint32 timeout = 2;
    qint32 maxConnections = 50;
    listRun run;
    // The first answer serves New and the second Edit; their order must follow the clicks below.
    run.editorAnswers = {confirmUnchanged(), confirmAs("127.0.0.7")};
    run.user = [&](windowIPscanningList& dialog) {
        QTest::mouseClick(&dialog.new_but(), Qt::LeftButton);
        select(dialog, 0);
        QTest::mouseClick(&dialog.edit_but(), Qt::LeftButton);
        select(dialog, 1);
        QTest::mouseClick(&dialog.delete_but(), Qt::LeftButton);
        retype(dialog.timeout(), "9");
        EXPECT_EQ(rowTexts(dialog).size(), 3);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()) << "Escape acts as Cancel";
    };
    EXPECT_FALSE(run.on(text, timeout, maxConnections));
    EXPECT_EQ(text, kThree + QStringLiteral(",nonsense"));
    EXPECT_EQ(timeout, 2);
    EXPECT_EQ(maxConnections, 50);
}

TEST(WindowIPscanningListTest, NewStartsAtDotOneOfTheLocalNetworkAndAddsTheBottomRow) {
    const struct {
        QString local;
        QString address;
    } cases[] = {
        {"127.0.0.23", "127.0.0.1"},
        {"", windowIPscanningList::kFallbackPrefix + "1"},
        {"127.0.0.1", windowIPscanningList::kFallbackPrefix + "1"},
    };
    for (const auto& c : cases) {
        QString text = QStringLiteral("127.0.0.5-5:23142:t=A");
        qint32 timeout = 2;
        qint32 maxConnections = 50;
        listRun run;
        run.localAddress = c.local;
        run.editorAnswers = {confirmUnchanged()};
        run.user = [&](windowIPscanningList& dialog) {
            // A selected row would show it if New inserted next to the selection or moved it; the
            // new row has to go to the bottom.
            select(dialog, 0);
            QTest::mouseClick(&dialog.new_but(), Qt::LeftButton);
            // The parentheses keep the macro from splitting its arguments at the commas inside the
            // braces.
            EXPECT_EQ(rowTexts(dialog),
                      (QStringList{"[x] 127.0.0.5 | A", "[x] " + c.address + " | "}))
                << c.local.toStdString();
            EXPECT_EQ(dialog.ranges().currentItem(), dialog.ranges().topLevelItem(0))
                << "selection unchanged";
            QTest::mouseClick(&dialog.ok_but(), Qt::LeftButton);
        };
        EXPECT_TRUE(run.on(text, timeout, maxConnections));
        // Stops the test here if no editor opened, since front() on an empty vector is undefined.
        ASSERT_EQ(run.editorViews.size(), 1u);
        const editorView& shown = run.editorViews.front();
        EXPECT_EQ(shown.address, c.address);
        EXPECT_EQ(shown.port, "23142");
        EXPECT_TRUE(shown.active);
        EXPECT_EQ(shown.comment, "");
        EXPECT_EQ(text, "127.0.0.5-5:23142:t=A," + c.address + "-1:23142:t=");
    }
}

TEST(WindowIPscanningListTest, NewWithARowsAddressReplacesThatRowAndCancelledAddsNothing) {
    QString text = QStringLiteral("127.0.0.3-3:23142:f=Old,127.0.0.4-4:23142:t=B");
    qint32 timeout = 2;
    qint32 maxConnections = 50;
    listRun run;
    // One answer for two clicks on New, so the second editor finds the queue empty and is
    // cancelled by listRun.
    run.editorAnswers = {confirmAs("127.0.0.3")};
    run.user = [&](windowIPscanningList& dialog) {
        QTest::mouseClick(&dialog.new_but(), Qt::LeftButton);
        // The row is found by its address text and replaced as a whole: the unchecked box and the
        // comment "Old" go, and the place in the list stays.
        EXPECT_EQ(rowTexts(dialog), (QStringList{"[x] 127.0.0.3 | ", "[x] 127.0.0.4 | B"}));
        QTest::mouseClick(&dialog.new_but(), Qt::LeftButton); // the editor is cancelled
        EXPECT_EQ(rowTexts(dialog).size(), 2);
        QTest::mouseClick(&dialog.ok_but(), Qt::LeftButton);
    };
    EXPECT_TRUE(run.on(text, timeout, maxConnections));
    EXPECT_EQ(text, "127.0.0.3-3:23142:t=,127.0.0.4-4:23142:t=B");
}

TEST(WindowIPscanningListTest, EditTakesTheBoxFirstAndUpdatesTheRowInPlace) {
    QString text = kThree;
    qint32 timeout = 2;
    qint32 maxConnections = 50;
    listRun run;
    run.editorAnswers = {confirmAs("127.0.0.2", "30"), confirmAs("127.0.0.10", "20")};
    run.user = [&](windowIPscanningList& dialog) {
        // Changed in the list only; the editor opened next has to show the same state, which the
        // check on editorViews[0] confirms.
        dialog.ranges().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        select(dialog, 0);
        const QRect rowArea = dialog.ranges().visualItemRect(dialog.ranges().topLevelItem(0));
        doubleClick(dialog.ranges().viewport(), rowArea.center());
        EXPECT_EQ(rowTexts(dialog).front(), "[ ] 127.0.0.2-30 | Desk");

        // Another row's address text is refused: both rows keep their ranges.
        QTest::mouseClick(&dialog.edit_but(), Qt::LeftButton);
        EXPECT_EQ(rowTexts(dialog).front(), "[ ] 127.0.0.2-30 | Desk");
        EXPECT_EQ(run.alerts.size(), 1u);

        // Row 0 is still selected after the refusal, so it is the one deleted, and its address is
        // missing from the final text.
        QTest::mouseClick(&dialog.delete_but(), Qt::LeftButton);
        EXPECT_EQ(dialog.ranges().selectedItems().size(), 0);
        EXPECT_FALSE(dialog.edit_but().isEnabled());
        EXPECT_FALSE(dialog.delete_but().isEnabled());
        QTest::mouseClick(&dialog.edit_but(), Qt::LeftButton); // disabled: nothing opens
        // The point is close to the bottom edge of the view, below the two rows left, so the
        // double-click meets no row.
        doubleClick(dialog.ranges().viewport(),
                    QPoint(5, dialog.ranges().viewport()->height() - 3));
        QTest::mouseClick(&dialog.ok_but(), Qt::LeftButton);
    };
    EXPECT_TRUE(run.on(text, timeout, maxConnections));
    ASSERT_EQ(run.editorViews.size(), 2u) << "no editor without a selection";
    EXPECT_FALSE(run.editorViews[0].active) << "the box is copied into the range first";
    EXPECT_EQ(text, "127.0.0.10-20:23143:f=Lab,127.0.0.9-5:23142:t=Backwards");
}

// Moving a row onto another row's address is refused, but rows that were equal when loaded may
// keep theirs. Only the edited second row gets the comment B; the first is neither replaced nor
// merged.
TEST(WindowIPscanningListTest, AnEqualRowFromTheListMayBeEditedWithoutMovingIt) {
    QString text = QStringLiteral("127.0.0.3-3:23142:t=A,127.0.0.3-3:23142:t=A");
    qint32 timeout = 2;
    qint32 maxConnections = 50;
    listRun run;
    run.editorAnswers = {[](windowIPscanning& editor) {
        editor.comment_txt().setText(QStringLiteral("B"));
        QTest::mouseClick(&editor.ok_but(), Qt::LeftButton);
    }};
    run.user = [&](windowIPscanningList& dialog) {
        select(dialog, 1);
        QTest::mouseClick(&dialog.edit_but(), Qt::LeftButton);
        QTest::mouseClick(&dialog.ok_but(), Qt::LeftButton);
    };
    EXPECT_TRUE(run.on(text, timeout, maxConnections));
    EXPECT_TRUE(run.alerts.empty());
    EXPECT_EQ(text, "127.0.0.3-3:23142:t=A,127.0.0.3-3:23142:t=B");
}

TEST(WindowIPscanningListTest, OkIsEnabledOnlyWhileBothNumbersAreAboveZero) {
    QString text;
    qint32 timeout = 2;
    qint32 maxConnections = 50;
    listRun run;
    run.user = [&](windowIPscanningList& dialog) {
        retype(dialog.timeout(), "");
        EXPECT_FALSE(dialog.ok_but().isEnabled()) << "empty";
        QTest::keyClicks(&dialog.timeout(), "a.-");
        EXPECT_EQ(dialog.timeout().text(), "");
        // One beep for each of the three refused keys; the Backspace sent by retype() adds none.
        EXPECT_EQ(run.beeps.beeps, 3);
        QTest::keyClicks(&dialog.timeout(), "7");
        EXPECT_TRUE(dialog.ok_but().isEnabled());
        retype(dialog.maxConnections(), "0");
        EXPECT_FALSE(dialog.ok_but().isEnabled()) << "zero";
        // Undo works through the field itself while the dialog is modal.
        QTest::keyClick(&dialog.maxConnections(), Qt::Key_Z, Qt::ControlModifier);
        // The first undo takes back the typed 0, the second the Backspace on the selection, which
        // restores 50.
        QTest::keyClick(&dialog.maxConnections(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(dialog.maxConnections().text(), "50");
        retype(dialog.maxConnections(), "99999999999");
        // The entry does not fit into qint32 but still counts as above zero. A conversion that
        // failed or wrapped could give zero or less and disable OK here.
        EXPECT_TRUE(dialog.ok_but().isEnabled());
        QTest::mouseClick(&dialog.ok_but(), Qt::LeftButton);
    };
    EXPECT_TRUE(run.on(text, timeout, maxConnections));
    EXPECT_EQ(timeout, 7);
    EXPECT_EQ(maxConnections, 2147483647) << "overlong digits saturate, never wrap";
}

} // namespace
} // namespace pax

/*
 * Tests the editor for one scan range: init() fills the fields from an IPscanRange, runs the
 * dialog and writes back into the same object only after an OK that passed its checks. editorRun
 * replaces the modal loop with a scripted user and records alerts and beeps, so most tests act
 * inside that lambda and compare the range afterwards. The checks go address, range end, port, and
 * stop at the first refusal. The tests of the shared editor cover its lifetime: it is good for one
 * init() and is deleted later from the event loop.
 */
#include "ui/admin/windowIPscanning.h"

#include "controls/beeper.h"
#include "settings/IPscanRange.h"
#include "tests/controls/CountingBeeper.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pax {
namespace {

using test::countingBeeper;

// The prefix carries its closing dot: "127.0.0." with start 10 is shown as 127.0.0.10. Equal start
// and end stand for a single address.
IPscanRange makeRange(const QString& prefix, qint32 start, qint32 end, qint32 port = 23142,
                      const QString& comment = QStringLiteral("Office"), bool active = true) {
    IPscanRange range;
    range.prefix = prefix;
    range.ipstart = start;
    range.ipend = end;
    range.port = port;
    range.userComment = comment;
    range.active = active;
    return range;
}

// Compares the text forms, so a difference counts only if serialize() writes it.
bool sameRange(const IPscanRange& a, const IPscanRange& b) {
    return a.serialize() == b.serialize();
}

// Runs the editor on a range: during its modal run the user acts through the dialog, and the
// alerts it raises are recorded.
struct editorRun {
    std::vector<QString> alerts;
    countingBeeper beeps;
    std::function<void(windowIPscanning&)> user;

    // Builds a new dialog for each call and destroys it on return, so the user lambda must not
    // keep a reference to it. The result is init()'s answer, true only for OK.
    bool on(IPscanRange& range) {
        windowIPscanningSeams seams;
        seams.showAlert = [this](qint32, const QString& message, const QString&) {
            alerts.push_back(message);
        };
        seams.runModal = [this](windowIPscanning& dialog) {
            // Without an active window the fields would not take the focus that the tests set and
            // check.
            dialog.activateWindow();
            user(dialog);
        };
        seams.refusalBeep = &beeps;
        windowIPscanning dialog(seams);
        return dialog.init(range);
    }
};

// Types through the field's own key filter, so retyping a port also shows that digits are let
// through.
void retype(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, text);
}

// The Range box follows from the numbers: 1 to 1 opens unchecked with the end field disabled, 10
// to 20 opens checked with it enabled.
TEST(WindowIPscanningTest, OpensShowingTheRange) {
    const struct {
        const char* what;
        IPscanRange range;
        bool rangeChecked;
    } cases[] = {
        {"a new range as the list editor makes it", makeRange("127.0.0.", 1, 1, 23142, ""), false},
        {"a range", makeRange("127.0.0.", 10, 20, 23143, "Lab", false), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IPscanRange range = c.range;
        editorRun run;
        run.user = [&](windowIPscanning& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "TCP/IP Scanning Address");
            EXPECT_EQ(dialog.size(), QSize(353, 161));
            EXPECT_EQ(dialog.Active_chk().isChecked(), c.range.active);
            EXPECT_EQ(dialog.address_txt().text(),
                      c.range.prefix + QString::number(c.range.ipstart));
            // The end is filled in even when its field is disabled, so checking Range starts from
            // the stored number.
            EXPECT_EQ(dialog.rangeEnd_txt().text(), QString::number(c.range.ipend));
            EXPECT_EQ(dialog.range_chk().isChecked(), c.rangeChecked);
            EXPECT_EQ(dialog.rangeEnd_txt().isEnabled(), c.rangeChecked);
            EXPECT_EQ(dialog.port_txt().text(), QString::number(c.range.port));
            EXPECT_EQ(dialog.comment_txt().text(), c.range.userComment);
            EXPECT_TRUE(dialog.ok_but().isDefault());

            // Toggling changes only whether the end field is enabled; its text stays, so an
            // accidental click loses nothing.
            QTest::mouseClick(&dialog.range_chk(), Qt::LeftButton);
            EXPECT_EQ(dialog.rangeEnd_txt().isEnabled(), !c.rangeChecked) << "toggled";
            EXPECT_EQ(dialog.rangeEnd_txt().text(), QString::number(c.range.ipend));
            dialog.cancel_but_Action();
        };
        EXPECT_FALSE(run.on(range));
    }
}

TEST(WindowIPscanningTest, OkStoresIntoTheSameObjectOnlyWhenEveryCheckPasses) {
    const struct {
        const char* what;
        const char* address;
        bool rangeChecked;
        const char* end;
        const char* port;
        const char* storedAs; // the range's text form afterwards
    } cases[] = {
        {"a range", "127.0.0.10", true, "20", "23150", "127.0.0.10-20:23150:t=Office"},
        {"end equal to start", "127.0.0.10", true, "10", "23142", "127.0.0.10-10:23142:t=Office"},
        {"unchecked end is neither checked nor used", "127.0.0.7", false, "300", "23142",
         "127.0.0.7-7:23142:t=Office"},
        {"checked with an empty end: one address", "127.0.0.7", true, "", "23142",
         "127.0.0.7-7:23142:t=Office"},
        {"a fifth number is cut away", "127.0.0.5.7", false, "", "23142",
         "127.0.0.5-5:23142:t=Office"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts inactive with the comment "Old", so the click on Active and the typed comment
        // must both show in the stored text as "t=Office".
        IPscanRange range = makeRange("127.0.0.", 1, 1, 23142, "Old", false);
        IPscanRange* const object = &range;
        editorRun run;
        run.user = [&](windowIPscanning& dialog) {
            QTest::mouseClick(&dialog.Active_chk(), Qt::LeftButton);
            retype(dialog.address_txt(), c.address);
            if (c.rangeChecked) {
                QTest::mouseClick(&dialog.range_chk(), Qt::LeftButton);
            }
            // Set directly, because the field is disabled in the unchecked cases and would ignore
            // typed keys.
            dialog.rangeEnd_txt().setText(c.end);
            retype(dialog.port_txt(), c.port);
            retype(dialog.comment_txt(), "Office");
            QTest::mouseClick(&dialog.ok_but(), Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible()) << "OK hides the dialog";
        };
        EXPECT_TRUE(run.on(*object));
        EXPECT_EQ(range.serialize(), c.storedAs);
        EXPECT_TRUE(run.alerts.empty());
    }
}

TEST(WindowIPscanningTest, TheFirstRefusalAlertsFocusesItsFieldAndKeepsTheDialog) {
    // The number 4294990438 is 2 to the power 32 plus 23142, so cut to 32 bits it would pass as
    // the valid port 23142. It has to be refused at its full size.
    const struct {
        const char* what;
        const char* address;
        const char* end; // Range is checked
        const char* port;
        QString alert;
        // Picks the field once the case's dialog exists; the table is built before any dialog. The
        // lambdas capture nothing, which lets them convert to a plain function pointer.
        QLineEdit& (*field)(windowIPscanning&);
    } cases[] = {
        {"address number of 300", "127.0.0.300", "256", "80", "Invalid IP address",
         [](windowIPscanning& d) -> QLineEdit& { return d.address_txt(); }},
        {"three numbers", "127.0.0", "5", "80", "Invalid IP address",
         [](windowIPscanning& d) -> QLineEdit& { return d.address_txt(); }},
        {"end of 256", "127.0.0.10", "256", "80", "The IP range number must be between 0 and 255",
         [](windowIPscanning& d) -> QLineEdit& { return d.rangeEnd_txt(); }},
        {"end below start", "127.0.0.10", "5", "80", "The end of the IP range is below its start",
         [](windowIPscanning& d) -> QLineEdit& { return d.rangeEnd_txt(); }},
        {"port 80", "127.0.0.10", "20", "80", "Invalid Port Number",
         [](windowIPscanning& d) -> QLineEdit& { return d.port_txt(); }},
        {"empty port", "127.0.0.10", "20", "", "Invalid Port Number",
         [](windowIPscanning& d) -> QLineEdit& { return d.port_txt(); }},
        {"port wrapping past 32 bits", "127.0.0.10", "20", "4294990438", "Invalid Port Number",
         [](windowIPscanning& d) -> QLineEdit& { return d.port_txt(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IPscanRange range = makeRange("127.0.0.", 1, 1);
        const IPscanRange before = range;
        editorRun run;
        run.user = [&](windowIPscanning& dialog) {
            // These entries are set without key events, so the checks behind OK are tested apart
            // from the key filters.
            dialog.address_txt().setText(c.address);
            QTest::mouseClick(&dialog.range_chk(), Qt::LeftButton);
            dialog.rangeEnd_txt().setText(c.end);
            dialog.port_txt().setText(c.port);
            // Moves the focus to a field that is never at fault, so the focus found after OK was
            // set by the refusal.
            dialog.comment_txt().setFocus();
            QTest::mouseClick(&dialog.ok_but(), Qt::LeftButton);

            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays";
            QLineEdit& atFault = c.field(dialog);
            EXPECT_EQ(dialog.focusWidget(), &atFault);
            // The whole entry is selected so that typing replaces it. For the empty port both
            // sides are empty.
            EXPECT_EQ(atFault.selectedText(), atFault.text());
            EXPECT_EQ(dialog.address_txt().text(), c.address) << "entries as they were";
            EXPECT_EQ(dialog.rangeEnd_txt().text(), c.end);
            EXPECT_EQ(dialog.port_txt().text(), c.port);
            // A refused OK gives no answer, so the run is ended by Cancel and init() must return
            // false.
            dialog.cancel_but_Action();
        };
        EXPECT_FALSE(run.on(range));
        EXPECT_EQ(run.alerts, std::vector<QString>{c.alert}) << "one alert, no later check";
        EXPECT_TRUE(sameRange(range, before));
    }
}

TEST(WindowIPscanningTest, CancelAfterEditsLeavesTheRangeAlone) {
    // The end differs from the start, so Range opens checked and the end field takes the keys
    // typed below.
    IPscanRange range = makeRange("127.0.0.", 3, 9, 23142, "Lab");
    const IPscanRange before = range;
    editorRun run;
    run.user = [&](windowIPscanning& dialog) {
        QTest::mouseClick(&dialog.Active_chk(), Qt::LeftButton);
        retype(dialog.address_txt(), "127.0.0.4");
        retype(dialog.rangeEnd_txt(), "8");
        retype(dialog.port_txt(), "23150");
        retype(dialog.comment_txt(), "Hall");
        // Sent to a field, not to the dialog: the line edit lets Escape through to its parent,
        // which closes as Cancel.
        QTest::keyClick(&dialog.comment_txt(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    };
    EXPECT_FALSE(run.on(range));
    EXPECT_TRUE(sameRange(range, before));
}

// Return in a digits-only field is no refused key: it presses OK, the default button.
TEST(WindowIPscanningTest, ReturnInAFilteredFieldPressesOk) {
    IPscanRange range = makeRange("127.0.0.", 1, 1, 23142, "");
    editorRun run;
    run.user = [&](windowIPscanning& dialog) {
        retype(dialog.port_txt(), "23150");
        QTest::keyClick(&dialog.port_txt(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    };
    EXPECT_TRUE(run.on(range));
    // The digits typed just before Return are stored, so the entry needs no change of focus to
    // count.
    EXPECT_EQ(range.port, 23150);
    EXPECT_EQ(run.beeps.beeps, 0);
}

TEST(WindowIPscanningTest, FieldsFilterTheirKeysAndTheCommentKeepsTheListReadable) {
    IPscanRange range = makeRange("127.0.0.", 1, 1, 23142, "");
    editorRun run;
    run.user = [&](windowIPscanning& dialog) {
        // Enables the end field, which would otherwise get no keys and leave the beep count at
        // two.
        QTest::mouseClick(&dialog.range_chk(), Qt::LeftButton);
        // The casts give the braced list one element type, which the loop needs to deduce it.
        for (QLineEdit* field : {static_cast<QLineEdit*>(&dialog.address_txt()),
                                 static_cast<QLineEdit*>(&dialog.rangeEnd_txt()),
                                 static_cast<QLineEdit*>(&dialog.port_txt())}) {
            field->setFocus();
            // Puts the cursor at the end with nothing selected, so a key wrongly let through would
            // append to the text and show in the checks.
            field->end(false);
            QTest::keyClicks(field, "x");
        }
        EXPECT_EQ(run.beeps.beeps, 3);
        EXPECT_EQ(dialog.address_txt().text(), "127.0.0.1");
        EXPECT_EQ(dialog.rangeEnd_txt().text(), "1");
        EXPECT_EQ(dialog.port_txt().text(), "23142");

        // The edit keys reach the filtered field itself inside the modal dialog.
        dialog.port_txt().setFocus();
        QTest::keyClick(&dialog.port_txt(), Qt::Key_Backspace);
        QTest::keyClicks(&dialog.port_txt(), "7");
        // From 23142 the Backspace leaves 2314, the 7 makes 23147, and this undo takes back only
        // the 7.
        QTest::keyClick(&dialog.port_txt(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(dialog.port_txt().text(), "2314");
        QTest::keyClick(&dialog.port_txt(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(dialog.port_txt().selectedText(), "2314");
        // Everything is selected at this point, so the digits replace 2314 instead of following
        // it.
        QTest::keyClicks(&dialog.port_txt(), "23142");
        EXPECT_EQ(run.beeps.beeps, 3) << "no refusal beeps for edit keys";

        dialog.comment_txt().setFocus();
        // Holds the signs that structure the list text. Only the comma is replaced, by a
        // semicolon; colon, dash and equals sign are kept.
        QTest::keyClicks(&dialog.comment_txt(), "a,b: 127.0.0.2-9:80:t=x");
        QTest::mouseClick(&dialog.ok_but(), Qt::LeftButton);
    };
    EXPECT_TRUE(run.on(range));
    EXPECT_EQ(range.userComment, "a;b: 127.0.0.2-9:80:t=x") << "a comma would split the list";
}

TEST(WindowIPscanningTest, TheSharedEditorServesOneUseOnly) {
    windowIPscanningSeams seams;
    // Presses OK without an event loop, so nothing deferred, such as a deletion, runs before
    // init() returns.
    seams.runModal = [](windowIPscanning& dialog) { dialog.ok_but_Action(); };
    windowIPscanning& first = windowIPscanning::shared(seams);
    // While an editor exists, shared() returns it, and a call without seams does not replace it.
    EXPECT_EQ(&windowIPscanning::shared(), &first) << "the one that exists";
    IPscanRange range = makeRange("127.0.0.", 2, 2);
    EXPECT_TRUE(first.init(range));
    EXPECT_FALSE(first.isVisible());
    // No event loop has run since init(), so the first editor still holds its memory, and a
    // different address proves a new object.
    windowIPscanning& second = windowIPscanning::shared(seams);
    EXPECT_NE(&second, &first) << "init closed the first, which is on its way out";
    // This one never runs init(), which is what closes a shared editor, so the test deletes it
    // itself.
    delete &second;
}

TEST(WindowIPscanningTest, ARealModalRunReadsTheAnswerBeforeTheSharedEditorGoes) {
    // Empty seams leave the dialog to its own modal loop. The QPointer turns null when the editor
    // is deleted, which the wait at the end polls.
    QPointer<windowIPscanning> editor = &windowIPscanning::shared(windowIPscanningSeams{});
    // Has to be queued before init(), which does not return until OK is pressed.
    QTimer::singleShot(0, editor, [editor] {
        editor->comment_txt().setText(QStringLiteral("Lab"));
        QTest::mouseClick(&editor->ok_but(), Qt::LeftButton);
    });
    IPscanRange range = makeRange("127.0.0.", 2, 2);
    EXPECT_TRUE(editor->init(range));
    // The comment is read from the field after the loop has ended, so the editor must outlive its
    // closing.
    EXPECT_EQ(range.userComment, "Lab");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000));
}

TEST(WindowIPscanningTest, TabGoesThroughTheControlsInTheirOrder) {
    windowIPscanning dialog;
    dialog.show();
    dialog.activateWindow();
    const std::vector<QWidget*> order = {
        &dialog.ok_but(),    &dialog.cancel_but(),  &dialog.Active_chk(),   &dialog.address_txt(),
        &dialog.range_chk(), &dialog.comment_txt(), &dialog.rangeEnd_txt(), &dialog.port_txt()};
    dialog.rangeEnd_txt().setEnabled(true);
    // Compares each control with its successor and stops before the last, so the step from the
    // port field back to the start is not checked.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        // The focus chain holds every widget of the window, so those that take no focus, such as
        // labels, are passed over as the Tab key does.
        while (next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        EXPECT_EQ(next, order[i + 1]) << i;
    }
}

} // namespace
} // namespace pax

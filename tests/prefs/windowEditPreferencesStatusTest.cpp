/*
 * Drives the dialog that names and colours one status through the editor window that opens it,
 * then checks the colour swatch pixel by pixel. A test puts its script in fake.answer before it
 * clicks New or Edit: the script runs against the open dialog during that click, so the rows can
 * be checked as soon as the click returns. Scripts note what they saw in seen, which the test
 * compares afterwards, while fake.calls and fake.beeps tell which dialogs, alerts, pickers and
 * beeps came up.
 */
#include "tests/prefs/StatusEditorFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace pax::testing {
namespace {

// The dialog answered by scripts, opened from the editor's New and Edit.
class EditStatus : public StatusEditorFixture {
protected:
    void SetUp() override {
        store({{"In", green}, {"Out", red}});
        open();
    }
    // Types text into the name (replacing it), then presses OK once, or Cancel when the dialog
    // is still open after OK.
    void answerWith(const QString& text, bool thenCancel = true) {
        // Text and thenCancel are captured by value because the script runs after this method has
        // returned.
        fake.answer = [this, text, thenCancel](windowEditPreferencesStatus& dialog) {
            seen << dialog.name->text() + u' ' + colorText(dialog.color_cnv->color()) +
                        (dialog.OK_but->isEnabled() ? " ok" : " no ok");
            // Without the selection the keys would be inserted beside the old name: "OUT" typed
            // over "In" has to give "OUT" alone.
            dialog.name->selectAll();
            QTest::keyClicks(dialog.name, text);
            dialog.OK_but->click();
            // A refused name keeps the dialog open, and the script has to close it itself or the
            // click that opened it would not return.
            if (thenCancel && dialog.isVisible()) {
                seen << "still open with " + dialog.name->text();
                dialog.Cancel_but->click();
            }
        };
    }
    void editRow(int row) {
        rows().selectRow(row);
        window->Edit_but->click();
    }
    QStringList seen;
};

TEST_F(EditStatus, NewStartsEmptyAndBlackAndAddsTheRowAtTheEnd) {
    fake.picked = Color{1, 2, 3};
    fake.answer = [this](windowEditPreferencesStatus& dialog) {
        seen << dialog.name->text() << colorText(dialog.color_cnv->color());
        // With || here "no ok" needs the button to be neither enabled nor default; with && below
        // "ok" needs both.
        seen << (dialog.OK_but->isEnabled() || dialog.OK_but->isDefault() ? "ok" : "no ok");
        QTest::keyClicks(dialog.name, QStringLiteral("Lunch"));
        seen << (dialog.OK_but->isEnabled() && dialog.OK_but->isDefault() ? "ok" : "no ok");
        dialog.setColor_but->click();
        dialog.OK_but->click();
    };
    window->New_but->click();
    EXPECT_EQ(seen, QStringList({"", "0.0.0", "no ok", "ok"}));
    EXPECT_EQ(shown(), QStringList({"In 0.255.0", "Out 255.0.0", "Lunch 1.2.3"}));
    EXPECT_EQ(rows().selectedRow(), -1);
    EXPECT_TRUE(fake.calls.contains("picker Select a Color from 0.0.0"));
}

TEST_F(EditStatus, ANameAnotherRowHoldsIsRefusedInAnyCase) {
    struct Case {
        int editedRow; // -1: New
        QString typed;
        QStringList rows;
        bool refused;
    };
    const Case cases[] = {
        {-1, "in", {"In", "Out"}, true},   {-1, "Lunch", {"In", "Out", "Lunch"}, false},
        {0, "in", {"in", "Out"}, false}, // a case-only change of its own name
        {0, "OUT", {"In", "Out"}, true},   {0, "Away", {"Away", "Out"}, false},
        {0, "   ", {"   ", "Out"}, false}, // spaces only is a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new window reads the stored In and Out again, so Lunch added by one case does not show
        // up in the next.
        delete window.data();
        open();
        fake.calls.clear();
        seen.clear();
        answerWith(c.typed);
        if (c.editedRow < 0) {
            window->New_but->click();
        } else {
            editRow(c.editedRow);
        }
        QStringList names;
        for (qsizetype row = 0; row < rows().rowCount(); ++row) {
            names << rows().cellText(row, 0);
        }
        EXPECT_EQ(names, c.rows);
        const QStringList alert{"dialog", "alert There is already a status option with that name!"};
        EXPECT_EQ(fake.calls, c.refused ? alert : QStringList({"dialog"}));
        // A refusal leaves the typed text in the field, so "OUT" is noted as still open with OUT;
        // an accepted name closes the dialog and notes nothing more.
        EXPECT_EQ(seen.contains("still open with " + c.typed), c.refused);
    }
}

TEST_F(EditStatus, RefusedCharactersBeepAndAreNotInserted) {
    fake.answer = [this](windowEditPreferencesStatus& dialog) {
        QTest::keyClicks(dialog.name, QStringLiteral("a;b|c"));
        QTest::keyClick(dialog.name, Qt::Key_Tab);
        seen << dialog.name->text();
        // A paste with a refused character is dropped whole rather than stripped: "x;y" adds
        // nothing, so the field goes from "abc" to "abcxy" by the last paste alone.
        for (const QString& pasted : {QStringLiteral("x;y"), QStringLiteral("x\ny"),
                                      QStringLiteral("x\ty"), QStringLiteral("xy")}) {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(dialog.name, Qt::Key_V, Qt::ControlModifier);
        }
        seen << dialog.name->text();
        // Undo works in the field while the dialog is modal.
        QTest::keyClick(dialog.name, Qt::Key_Z, Qt::ControlModifier);
        seen << dialog.name->text();
        dialog.Cancel_but->click();
    };
    window->New_but->click();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], QStringLiteral("abc"));
    EXPECT_EQ(seen[1], QStringLiteral("abcxy"));
    EXPECT_EQ(seen[2], QStringLiteral("abc"));
    // The typed ; and | and three refused pastes make five; a beep for Tab is allowed but not
    // required.
    EXPECT_GE(fake.beeps, 5);
}

// Return in the name confirms, as OK does; with the name empty it does nothing.
TEST_F(EditStatus, ReturnInTheNamePressesOk) {
    fake.answer = [this](windowEditPreferencesStatus& dialog) {
        QTest::keyClick(dialog.name, Qt::Key_Return);
        seen << (dialog.isVisible() ? "open" : "closed");
        QTest::keyClicks(dialog.name, QStringLiteral("Lunch"));
        QTest::keyClick(dialog.name, Qt::Key_Return);
        seen << (dialog.isVisible() ? "open" : "closed");
    };
    window->New_but->click();
    EXPECT_EQ(seen, QStringList({"open", "closed"}));
    EXPECT_EQ(shown(), QStringList({"In 0.255.0", "Out 255.0.0", "Lunch 0.0.0"}));
    EXPECT_EQ(fake.beeps, 0);
}

TEST_F(EditStatus, CancelTheCloseBoxAndACancelledPickerKeepNameAndColour) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        fake.picked = blue;
        fake.answer = [closeBox](windowEditPreferencesStatus& dialog) {
            QTest::keyClicks(dialog.name, QStringLiteral("Away"));
            dialog.setColor_but->click();
            closeBox ? void(dialog.close()) : dialog.Cancel_but->click();
        };
        editRow(0);
        EXPECT_EQ(shown(), QStringList({"In 0.255.0", "Out 255.0.0"}));
    }
    // An empty picked stands for a cancelled picker; Out then keeps its 255.0.0 even though OK is
    // pressed.
    fake.picked.reset();
    fake.answer = [this](windowEditPreferencesStatus& dialog) {
        dialog.setColor_but->click();
        seen << colorText(dialog.color_cnv->color());
        dialog.OK_but->click();
    };
    editRow(1);
    EXPECT_EQ(seen, QStringList({"255.0.0"}));
    EXPECT_EQ(shown(), QStringList({"In 0.255.0", "Out 255.0.0"}));
}

TEST_F(EditStatus, ADoubleClickEditsTheSelectedRowOnly) {
    answerWith(QStringLiteral("Away"));
    // Emitted by hand with row 0, yet nothing opens: the selection decides, not the row in the
    // signal.
    Q_EMIT rows().cellDoubleClicked(0, 0); // no row selected
    EXPECT_TRUE(fake.calls.isEmpty());
    rows().selectRow(1);
    Q_EMIT rows().cellDoubleClicked(1, 0);
    EXPECT_EQ(shown(), QStringList({"In 0.255.0", "Away 255.0.0"}));
}

// The swatch in its canvas's pixels: corner marks in black around the 16 x 16 square.
TEST(ColorSwatch, DrawsTheMarksAndTheSquareWhereTheyBelong) {
    colorSwatch swatch;
    swatch.setColor(Color{0, 0, 255});
    const QImage shot = swatch.grab().toImage();
    // Taken from the picture itself, at a point outside marks and square, because the widget's
    // background colour can depend on the palette.
    const QColor background = shot.pixelColor(30, 26);
    const QList<QPoint> marks{{4, 4},  {4, 1},  {1, 4},  {21, 1},  {24, 4},  {21, 4},
                              {4, 21}, {4, 24}, {1, 21}, {21, 21}, {21, 24}, {24, 21}};
    for (const QPoint& p : marks) {
        EXPECT_EQ(shot.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    }
    // The corners of the square: 5 to 20 in both directions is 16 pixels.
    for (const QPoint& p : {QPoint(5, 5), QPoint(20, 20), QPoint(5, 20), QPoint(20, 5)}) {
        EXPECT_EQ(shot.pixelColor(p), QColor(Qt::blue)) << p.x() << "," << p.y();
    }
    // (3,3) and (22,22) lie just off the square's corners, (12,2) and (2,12) between two marks,
    // and (25,4) and (4,25) one pixel past a mark that ends at 24.
    for (const QPoint& p : {QPoint(0, 0), QPoint(3, 3), QPoint(22, 22), QPoint(12, 2),
                            QPoint(2, 12), QPoint(25, 4), QPoint(4, 25)}) {
        EXPECT_EQ(shot.pixelColor(p), background) << p.x() << "," << p.y();
    }
}

} // namespace
} // namespace pax::testing

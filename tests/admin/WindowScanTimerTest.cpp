/*
 * Checks how the scan timer window turns its tick box, length field and unit pop-up into stored
 * settings. The fake context supplies the values a window opens with and records each applied set
 * of changes, so a test can tell storing from mere editing. Units are indexes into the pop-up: 0
 * for minutes, 1 for hours and 2 for days. A schedule has to be put into the context before the
 * window is built, and the context has to outlive the window.
 */
#include "ui/admin/WindowScanTimer.h"

#include "controls/beeper.h"
#include "core/hash.h"
#include "ui/admin/windowScanTimerContext.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace pax {
namespace {

using pairs = std::vector<std::pair<QString, Variant>>;

// A scan timer that never fires: it only answers with the values it was given; the settings
// changes are recorded, one entry per applyChanges.
class fakeScanTimerContext : public windowScanTimerContext, public beeper {
public:
    // Length and unit are filled in even when the result is false. With scanning off the length is
    // 0, yet the field has to open empty, so the window must heed the result.
    bool scanTimerValues(qint32& length, qint32& unit) const override {
        length = m_length;
        unit = m_unit;
        return m_on;
    }
    // Reads the pairs by index, so the order in which the window put them in is kept and compared
    // too.
    void applyNetworkingChanges(const hash& changes) override {
        pairs applied;
        for (qsizetype i = 0; i < changes.len(); ++i) {
            QString key;
            Variant value;
            changes.nthPair(i, key, value);
            applied.emplace_back(key, value);
        }
        applies.push_back(applied);
    }
    // The fake is its own beeper, so each refused key or paste in the length field is counted in
    // beeps.
    beeper& keyBeeper() override { return *this; }
    void beep() override { ++beeps; }

    void scheduled(qint32 length, qint32 unit) {
        m_on = true;
        m_length = length;
        m_unit = unit;
    }

    std::vector<pairs> applies;
    int beeps = 0;

private:
    bool m_on = false;
    qint32 m_length = 0;
    qint32 m_unit = 0;
};

// Works through keys and not setText, so the field's key checks and edit handling run. Backspace
// removes the selected text first; with an empty text the field simply ends up empty.
void retype(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, text);
}

TEST(WindowScanTimerTest, OpensFromTheScanTimersValues) {
    fakeScanTimerContext off;
    WindowScanTimer closed(off);
    EXPECT_EQ(closed.windowTitle(), QStringLiteral("Scan Timer"));
    EXPECT_EQ(closed.size(), QSize(454, 84));
    EXPECT_FALSE(closed.forceScan_chk().isChecked());
    EXPECT_TRUE(closed.forceScan_chk().isEnabled());
    EXPECT_EQ(closed.timeLength_txt().text(), QString());
    EXPECT_FALSE(closed.timeLength_txt().isEnabled());
    EXPECT_EQ(closed.timeUnit_popUp().currentText(), QStringLiteral("minutes"));
    EXPECT_FALSE(closed.timeUnit_popUp().isEnabled());
    EXPECT_FALSE(closed.set_but().isEnabled());
    EXPECT_FALSE(closed.set_but().isDefault());

    fakeScanTimerContext on;
    // Length 2 with unit 1 has to appear as "2" and "hours".
    on.scheduled(2, 1);
    WindowScanTimer opened(on);
    EXPECT_TRUE(opened.forceScan_chk().isChecked());
    EXPECT_EQ(opened.timeLength_txt().text(), QStringLiteral("2"));
    EXPECT_TRUE(opened.timeLength_txt().isEnabled());
    EXPECT_EQ(opened.timeUnit_popUp().currentText(), QStringLiteral("hours"));
    EXPECT_TRUE(opened.timeUnit_popUp().isEnabled());
    // Filled, yet Begin waits for an edit.
    EXPECT_FALSE(opened.set_but().isEnabled());
    EXPECT_TRUE(on.applies.empty());
    // Changing just the unit counts as an edit. 2 lies within the minutes too, so Begin becomes
    // enabled.
    opened.timeUnit_popUp().setCurrentIndex(0);
    EXPECT_TRUE(opened.set_but().isEnabled());
}

TEST(WindowScanTimerTest, BeginIsEnabledExactlyInsideTheUnitsBounds) {
    // The accepted ranges are 1 to 59 minutes, 1 to 23 hours and 1 to 27 days. The value counts
    // and not the number of digits: "059" is 59 and passes, while "00" is 0 and fails.
    const struct {
        int unit;
        const char* length;
        bool enabled;
    } cases[] = {
        {0, "", false},
        {0, "0", false},
        {0, "00", false},
        {0, "1", true},
        {0, "59", true},
        {0, "60", false},
        {0, "059", true},
        {1, "1", true},
        {1, "23", true},
        {1, "24", false},
        {2, "1", true},
        {2, "27", true},
        {2, "28", false},
        {0, "4294967297", false}, // 2^32 + 1 does not wrap to 1
        {2, "99999999999999999999999", false},
    };
    fakeScanTimerContext context;
    WindowScanTimer window(context);
    // The length and unit can't be edited until the box is ticked.
    QTest::mouseClick(&window.forceScan_chk(), Qt::LeftButton);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.length);
        window.timeUnit_popUp().setCurrentIndex(c.unit);
        retype(window.timeLength_txt(), QString::fromLatin1(c.length));
        EXPECT_EQ(window.set_but().isEnabled(), c.enabled);
        // Picking the unit last gives the same answer.
        window.timeUnit_popUp().setCurrentIndex((c.unit + 1) % 3);
        window.timeUnit_popUp().setCurrentIndex(c.unit);
        EXPECT_EQ(window.set_but().isEnabled(), c.enabled);
    }
}

TEST(WindowScanTimerTest, TheLengthTakesDigitsOnly) {
    fakeScanTimerContext context;
    WindowScanTimer window(context);
    QTest::mouseClick(&window.forceScan_chk(), Qt::LeftButton);
    editFieldUndoableKeyCheckerLine& field = window.timeLength_txt();
    // Five keys are typed; the letter, the minus and the space are refused with one beep each,
    // which leaves "12".
    retype(field, QStringLiteral("1a-2 "));
    EXPECT_EQ(field.text(), QStringLiteral("12"));
    EXPECT_EQ(context.beeps, 3);

    QGuiApplication::clipboard()->setText(QStringLiteral("3x"));
    // A paste is taken whole or not at all: the 3 in "3x" isn't kept, and the refusal costs one
    // beep, not one for each character.
    field.doPasteChecked();
    EXPECT_EQ(field.text(), QStringLiteral("12"));
    EXPECT_EQ(context.beeps, 4);
    QGuiApplication::clipboard()->setText(QStringLiteral("3"));
    // The cursor is still behind "12", so the accepted digit is appended.
    field.doPasteChecked();
    EXPECT_EQ(field.text(), QStringLiteral("123"));
}

TEST(WindowScanTimerTest, BeginAppliesTheThreeKeysTogetherAndTheWindowStays) {
    fakeScanTimerContext context;
    WindowScanTimer window(context);
    window.show();
    QTest::mouseClick(&window.forceScan_chk(), Qt::LeftButton);
    EXPECT_TRUE(context.applies.empty()); // ticking stores nothing
    window.timeUnit_popUp().setCurrentIndex(2);
    retype(window.timeLength_txt(), QStringLiteral("14"));
    ASSERT_TRUE(window.set_but().isEnabled());

    // The length is expected as a floating-point value and the unit as a 32-bit integer, in this
    // order of keys.
    const pairs expected = {{QStringLiteral("scheduleScan"), Variant(true)},
                            {QStringLiteral("scheduleScanTimelength"), Variant(14.0)},
                            {QStringLiteral("scheduleScanTimeUnit"), Variant(qint32(2))}};
    QTest::mouseClick(&window.set_but(), Qt::LeftButton);
    // A second Begin without an edit sends the full set again, so the timer can be started anew
    // with the same values.
    QTest::mouseClick(&window.set_but(), Qt::LeftButton);
    EXPECT_EQ(context.applies, (std::vector<pairs>{expected, expected}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.set_but().isEnabled());
    EXPECT_EQ(window.timeLength_txt().text(), QStringLiteral("14"));
}

TEST(WindowScanTimerTest, UntickingSwitchesSchedulingOffAloneAndAtOnce) {
    fakeScanTimerContext context;
    context.scheduled(10, 0);
    WindowScanTimer window(context);
    window.show();
    // The edit enables Begin, so the test can show that unticking disables it. The typed 20 isn't
    // stored.
    retype(window.timeLength_txt(), QStringLiteral("20"));
    ASSERT_TRUE(window.set_but().isEnabled());

    QTest::mouseClick(&window.forceScan_chk(), Qt::LeftButton);
    // A single change with just the switch in it: length and unit are left out, so the stored ones
    // aren't overwritten.
    EXPECT_EQ(context.applies,
              (std::vector<pairs>{{{QStringLiteral("scheduleScan"), Variant(false)}}}));
    EXPECT_FALSE(window.timeLength_txt().isEnabled());
    EXPECT_FALSE(window.timeUnit_popUp().isEnabled());
    EXPECT_FALSE(window.set_but().isEnabled());

    // Ticking again enables the fields, leaves Begin as it is and stores nothing.
    QTest::mouseClick(&window.forceScan_chk(), Qt::LeftButton);
    EXPECT_EQ(context.applies.size(), 1u);
    EXPECT_TRUE(window.timeLength_txt().isEnabled());
    EXPECT_TRUE(window.timeUnit_popUp().isEnabled());
    // 20 minutes is within the range, but a tick isn't an edit of the length or unit, so Begin
    // stays off.
    EXPECT_FALSE(window.set_but().isEnabled());
    EXPECT_EQ(window.timeLength_txt().text(), QStringLiteral("20"));
}

TEST(WindowScanTimerTest, TheSharedWindowLastsUntilClosedAndThenReadsTheTimerAgain) {
    fakeScanTimerContext context;
    // The shared window deletes itself after closing. The QPointer turns null at that moment,
    // where a plain pointer would be left dangling.
    QPointer<WindowScanTimer> first = &WindowScanTimer::shared(context);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->forceScan_chk().isChecked());
    EXPECT_EQ(&WindowScanTimer::shared(context), first.data());

    first->close();
    // The deletion happens in the event loop, so the test has to let events run before it asks for
    // the next window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    EXPECT_TRUE(context.applies.empty()); // closing stores nothing

    // Changed while no window exists; the values can show up below only if the new window reads
    // the context again.
    context.scheduled(5, 2);
    WindowScanTimer& second = WindowScanTimer::shared(context);
    EXPECT_TRUE(second.forceScan_chk().isChecked());
    EXPECT_EQ(second.timeLength_txt().text(), QStringLiteral("5"));
    EXPECT_EQ(second.timeUnit_popUp().currentText(), QStringLiteral("days"));
    // Nothing here owns the shared window, so it is closed by hand and doesn't stay open after the
    // test.
    second.close();
}

} // namespace
} // namespace pax

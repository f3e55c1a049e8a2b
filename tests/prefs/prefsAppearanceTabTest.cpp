/*
 * Checks the Appearance page of the Preferences window against real settings in a temporary home.
 * The page reads the settings in setup, edits its own copies of the text styles, and records what
 * the user alters in the shared hash changes, leaving the settings themselves alone. The fixture
 * acts as the user, answers the colour chooser through a seam, and reads the sample list back
 * pixel by pixel. A test that needs other settings must store them before open().
 */
#include "ui/prefs/prefsAppearanceTab.h"

#include "controls/beeper.h"
#include "core/aHash.h"
#include "settings/TextAttributes.h"
#include "settings/VKprefs.h"
#include "ui/main/textStatusList.h"
#include "ui/prefs/prefsSampleDelegate.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace pax {
namespace {

// The factory colour of off-line users, which the tests of the defaults rely on.
const Color kGrey{170, 170, 170};
const Color kRed{255, 0, 0};
const Color kBlue{0, 0, 255};

class countingBeeper : public beeper {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

// The page over the real main settings in a temporary home, with a colour chooser that answers
// as told (nullopt: cancelled) and remembers the colour it was opened on.
class prefsAppearanceTabTest : public ::testing::Test {
protected:
    prefsAppearanceTabTest() {
        page.textSize_txt()->setBeeper(keyBeeper);
        page.colorChooserSeam = [this](QColorDialog& chooser) {
            // Noted before the answer is applied, because setCurrentColor would overwrite the
            // colour the chooser was opened on.
            openedOn = chooser.currentColor();
            // A given answer is set and accepted, an empty one rejects the dialog, so a test
            // decides the outcome before it clicks a colour button.
            if (answer) {
                chooser.setCurrentColor(QColor(answer->red, answer->green, answer->blue));
                chooser.accept();
            } else {
                chooser.reject();
            }
        };
    }
    void open() {
        // setup reads the settings only at this moment; the fixed size and show() give the sample
        // list a real area to paint.
        page.setup(prefs);
        page.resize(420, 340);
        page.show();
    }
    std::shared_ptr<TextAttributes> storedStyle(const QString& key) {
        // This is the object held by the settings, not a copy. Tests copy it before changing a
        // style, so that the old value is not altered in place.
        return prefs.get(key).objectAs<TextAttributes>();
    }
    std::shared_ptr<TextAttributes> pendingStyle(const QString& key) {
        return changes.get(key).objectAs<TextAttributes>();
    }
    void typeInSize(const QString& keys) {
        // Keys go in at the cursor or replace the selection: callers select all first when they
        // want a new number instead of a longer one.
        page.textSize_txt()->setFocus();
        QTest::keyClicks(page.textSize_txt(), keys);
    }
    // The colours of the text drawn in each sample row: every pixel that is neither of the
    // stripes, as the list paints it now.
    std::vector<QSet<QRgb>> rowTextColours() {
        // The sets take in the stripe's own colour along with the text, and a test looks for
        // 0xE2EDFF in row 1 for that reason. Smoothed letter edges can add blends, so the tests
        // ask whether a colour is contained and never compare whole sets.
        QTreeWidget& list = *page.sampleList();
        const QImage shot = list.viewport()->grab().toImage();
        std::vector<QSet<QRgb>> rows;
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            const QRect band = list.visualItemRect(list.topLevelItem(row));
            QSet<QRgb> colours;
            // The band ends at the row's bottom, 20 pixels below its top, or the image's edge,
            // whichever comes first. A row at 40 that is 18 high ends at 58, one that is 30 high
            // at 60.
            const int bottom =
                std::min({band.top() + band.height(), band.top() + 20, shot.height()});
            // A row scrolled partly out of view has a negative top, and reading pixels there would
            // fall outside the image.
            for (int y = std::max(band.top(), 0); y < bottom; ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    // The alpha byte is dropped here and in rgb(), so both sides compare as plain
                    // 0xRRGGBB; kGrey becomes 0xAAAAAA.
                    colours.insert(shot.pixel(x, y) & 0xFFFFFF);
                }
            }
            rows.push_back(colours);
        }
        return rows;
    }
    static QRgb rgb(const Color& c) { return qRgb(c.red, c.green, c.blue) & 0xFFFFFF; }

    // The members are built in this order: the folder before the settings file inside it, and the
    // hash before the page that is given it.
    QTemporaryDir home;
    VKprefs prefs{QDir(home.path()).filePath(QStringLiteral("Preferences"))};
    aHash changes;
    prefsAppearanceTab page{changes};
    countingBeeper keyBeeper;
    std::optional<Color> answer;
    QColor openedOn;
};

// Even rows are white and odd rows 0xE2EDFF, whatever the colouring. With status colouring on, the
// text takes the second colour, blue, for everyone. With it off, on-line users get red and
// off-line users blue, so row 5, on-line, is red on the tinted stripe.
TEST(sampleRowColours, StripesAndTextColoursFollowTheRostersRules) {
    const rosterColouring statusOn{true, QColor(Qt::red), QColor(Qt::blue)};
    const rosterColouring statusOff{false, QColor(Qt::red), QColor(Qt::blue)};
    const struct {
        int row;
        bool onLine;
        const rosterColouring& colouring;
        QColor background;
        QColor text;
    } cases[] = {
        {0, true, statusOn, QColor(255, 255, 255), QColor(Qt::blue)},
        {1, false, statusOn, QColor(0xE2, 0xED, 0xFF), QColor(Qt::blue)},
        {2, true, statusOff, QColor(255, 255, 255), QColor(Qt::red)},
        {3, false, statusOff, QColor(0xE2, 0xED, 0xFF), QColor(Qt::blue)},
        {5, true, statusOff, QColor(0xE2, 0xED, 0xFF), QColor(Qt::red)},
    };
    for (const auto& c : cases) {
        const rowColours got = sampleRowColours(c.row, c.onLine, c.colouring);
        EXPECT_EQ(got.background, c.background) << c.row;
        EXPECT_EQ(got.text, c.text) << c.row;
    }
}

TEST_F(prefsAppearanceTabTest, TheDefaultsShowStatusColouringWithTheSampleGreyAndDisabled) {
    open();
    EXPECT_TRUE(page.useStatusColor_rdb()->isChecked());
    for (QWidget* control : std::initializer_list<QWidget*>{
             page.online_lbl(), page.offline_lbl(), page.onlineColor_but(), page.offlineColor_but(),
             page.sampleList()}) {
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    }
    EXPECT_EQ(page.textSize_txt()->text(), "11");
    EXPECT_FALSE(page.bold_chk()->isChecked());
    EXPECT_EQ(page.offLineUsersColor, kGrey);
    // While status colouring is on, on-line rows are drawn in the off-line colour too. The default
    // grey therefore appears in all three rows and black, the on-line default, in none.
    const auto rows = rowTextColours();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& colours : rows) {
        EXPECT_TRUE(colours.contains(rgb(kGrey)));
        EXPECT_FALSE(colours.contains(rgb(Color{0, 0, 0})));
    }
    EXPECT_TRUE(rows[1].contains(0xE2EDFF));
    EXPECT_FALSE(rows[0].contains(0xE2EDFF));
    EXPECT_EQ(changes.len(), 0);
}

// Filling in the controls sets off the same change signals as a user's click. The settings here
// differ from the defaults in every control checked, so a signal mistaken for an edit would leave
// an entry in changes.
TEST_F(prefsAppearanceTabTest, SetupRecordsNothingThoughEveryControlChanges) {
    auto style = std::make_shared<TextAttributes>(*storedStyle("styleMainWindow"));
    style->bold = true;
    style->italic = true;
    style->size = 14;
    prefs.set("styleMainWindow", style);
    prefs.set("useStatusColoring", false);
    open();
    EXPECT_TRUE(page.bold_chk()->isChecked());
    EXPECT_TRUE(page.italic_chk()->isChecked());
    EXPECT_EQ(page.textSize_txt()->text(), "14");
    EXPECT_TRUE(page.useOnLineColor_rdb()->isChecked());
    EXPECT_TRUE(page.sampleList()->isEnabled());
    EXPECT_EQ(changes.len(), 0);
    // Edit copies: the stored object is never the one the page edits.
    EXPECT_NE(page.textStyles[0], storedStyle("styleMainWindow"));
}

TEST_F(prefsAppearanceTabTest, TheColouringChoiceEnablesTheColourControlsAndColoursRowsByTag) {
    prefs.set("onlineColor", kRed);
    prefs.set("offlineUsers", kBlue);
    open();
    page.useOnLineColor_rdb()->click();
    EXPECT_EQ(changes.get("useStatusColoring"), Variant(false));
    EXPECT_TRUE(page.onlineColor_but()->isEnabled());
    EXPECT_TRUE(page.offline_lbl()->isEnabled());
    EXPECT_TRUE(page.sampleList()->isEnabled());
    // Sample rows 0 and 2 are on-line and row 1 is off-line, which gives red, blue, red.
    auto rows = rowTextColours();
    EXPECT_TRUE(rows[0].contains(rgb(kRed)));
    EXPECT_FALSE(rows[0].contains(rgb(kBlue)));
    EXPECT_TRUE(rows[1].contains(rgb(kBlue)));
    EXPECT_FALSE(rows[1].contains(rgb(kRed)));
    EXPECT_TRUE(rows[2].contains(rgb(kRed)));

    page.useStatusColor_rdb()->click();
    EXPECT_EQ(changes.get("useStatusColoring"), Variant(true));
    EXPECT_FALSE(page.onlineColor_but()->isEnabled());
    rows = rowTextColours();
    // Back under status colouring, the on-line row 0 changes from red to the off-line blue.
    EXPECT_TRUE(rows[0].contains(rgb(kBlue)));
    EXPECT_FALSE(rows[0].contains(rgb(kRed)));
}

// The page keeps its colour from one case to the next, so the order of the table counts: cancelled
// on black, black confirmed, then red chosen while black is shown. The second case shows that
// confirming is what records, even when the colour stays the same.
TEST_F(prefsAppearanceTabTest, TheColourChooserRecordsOnlyWhenConfirmed) {
    prefs.set("useStatusColoring", false);
    open();
    const struct {
        std::optional<Color> answer;
        bool recorded;
        Color shown;
    } cases[] = {
        {std::nullopt, false, Color{0, 0, 0}},
        {Color{0, 0, 0}, true, Color{0, 0, 0}},
        {kRed, true, kRed},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that defined() speaks of this click alone.
        changes.clear();
        const Color before = page.onLineUsersColor;
        answer = c.answer;
        page.onlineColor_but()->click();
        EXPECT_EQ(openedOn, QColor(before.red, before.green, before.blue));
        EXPECT_EQ(changes.defined("onlineColor"), c.recorded);
        if (c.recorded) {
            EXPECT_EQ(changes.get("onlineColor"), Variant(c.shown));
        }
        EXPECT_EQ(page.onLineUsersColor, c.shown);
    }
    EXPECT_TRUE(rowTextColours()[0].contains(rgb(kRed)));
    answer = kBlue;
    page.offlineColor_but()->click();
    EXPECT_EQ(changes.get("offlineUsers"), Variant(kBlue));
    EXPECT_TRUE(rowTextColours()[1].contains(rgb(kBlue)));
    // Even after all the choices the stored setting is still black; only the pending hash has
    // moved.
    EXPECT_EQ(prefs.get("onlineColor"), Variant(Color{0, 0, 0}));
}

TEST_F(prefsAppearanceTabTest, OnlyAnotherFontIsRecordedAndAFontNotInstalledStaysUntilPicked) {
    const QStringList installed = QFontDatabase::families();
    // The test picks a second, different font, so it needs two rows to choose from.
    if (installed.size() < 2) {
        GTEST_SKIP() << "fewer than two fonts installed";
    }
    auto style = std::make_shared<TextAttributes>(*storedStyle("styleMainWindow"));
    style->font = installed[0];
    prefs.set("styleMainWindow", style);
    open();
    ASSERT_EQ(page.textFont_pop()->currentText(), installed[0]);
    // Selecting the current index again would emit no signal. Going through -1 makes row 0 a real
    // change, which must still record nothing because the font is the same.
    page.textFont_pop()->setCurrentIndex(-1);
    page.textFont_pop()->setCurrentIndex(0);
    EXPECT_EQ(changes.len(), 0);
    page.textFont_pop()->setCurrentIndex(1);
    ASSERT_TRUE(pendingStyle("styleMainWindow"));
    EXPECT_EQ(pendingStyle("styleMainWindow")->font, installed[1]);
    EXPECT_EQ(storedStyle("styleMainWindow")->font, installed[0]);

    // A font this machine lacks: its own row says which font is drawn in its place.
    style->font = QStringLiteral("No Such Font Anywhere");
    // The settings share the test's style object, so the new font name is in them without another
    // set(). Clearing drops the pending style of the first half and lets the count at the end
    // speak for this half only.
    changes.clear();
    page.setup(prefs);
    // QFontInfo tells which font is really used for drawing, whereas the QFont itself would give
    // back the name asked for.
    const QString standIn = QFontInfo(page.sampleList()->font()).family();
    EXPECT_TRUE(QFontDatabase::hasFamily(standIn));
    EXPECT_EQ(page.textFont_pop()->currentIndex(), 0);
    EXPECT_EQ(page.textFont_pop()->currentText(),
              "No Such Font Anywhere (not installed: " + standIn + ")");
    EXPECT_EQ(page.textFont_pop()->count(), installed.size() + 1);
    EXPECT_EQ(page.textStyles[0]->font, "No Such Font Anywhere");
    page.textFont_pop()->setCurrentIndex(2);
    page.textFont_pop()->setCurrentIndex(0);
    EXPECT_EQ(pendingStyle("styleMainWindow")->font, "No Such Font Anywhere")
        << "its own row gives the style its font back";
    EXPECT_EQ(changes.len(), 1);
}

TEST_F(prefsAppearanceTabTest, TheSizeFieldTakesDigitsKeyByKeyAndEmptyIsZero) {
    open();
    page.textSize_txt()->selectAll();
    QTest::keyClick(page.textSize_txt(), Qt::Key_Backspace);
    // An empty field is recorded at once as size 0 and is not ignored.
    EXPECT_EQ(pendingStyle("styleMainWindow")->size, 0);
    typeInSize("1");
    EXPECT_EQ(page.textStyles[0]->size, 1);
    // The x is refused with one beep and leaves the 1 alone; the 4 then makes 14. The size is
    // applied after each key, with no need to leave the field.
    typeInSize("x4");
    EXPECT_EQ(keyBeeper.beeps, 1);
    EXPECT_EQ(page.textSize_txt()->text(), "14");
    EXPECT_EQ(pendingStyle("styleMainWindow")->size, 14);
    EXPECT_EQ(page.sampleList()->font().pixelSize(), 14);
    EXPECT_EQ(storedStyle("styleMainWindow")->size, 11);
}

TEST_F(prefsAppearanceTabTest, AHugeSizeHoldsAtTheMaximumAndIsDrawnClamped) {
    open();
    page.textSize_txt()->selectAll();
    // Fourteen nines do not fit a 32-bit number, so the size stops at 2147483647 instead of
    // wrapping round. The style keeps that value and only the drawing is limited.
    typeInSize("99999999999999");
    EXPECT_EQ(page.textStyles[0]->size, std::numeric_limits<qint32>::max());
    EXPECT_EQ(page.sampleList()->font().pixelSize(), prefsAppearanceTab::kLargestDrawnSize);
    page.textStyleSelect_pop()->setCurrentIndex(1);
    page.textSize_txt()->selectAll();
    typeInSize("0");
    // At the low end, too, the style keeps the 0 as typed while the sample draws the smallest
    // size, as Qt does not accept a pixel size of 0.
    EXPECT_EQ(page.textStyles[1]->size, 0);
    EXPECT_EQ(page.sampleFloater()->ta->size, prefsAppearanceTab::kSmallestDrawnSize);
}

TEST_F(prefsAppearanceTabTest, BoldThenSizeLeaveOnePendingStyleHoldingBoth) {
    open();
    page.bold_chk()->click();
    page.textSize_txt()->selectAll();
    typeInSize("13");
    ASSERT_EQ(changes.len(), 1);
    const auto pending = pendingStyle("styleMainWindow");
    // The same object, not an equal copy: the bold click puts the page's working style into
    // changes, and the size edit then goes into that one object. A new copy for each edit could
    // lose the earlier change.
    EXPECT_EQ(pending, page.textStyles[0]);
    EXPECT_TRUE(pending->bold);
    EXPECT_EQ(pending->size, 13);
    EXPECT_TRUE(page.sampleList()->font().bold());
    EXPECT_FALSE(storedStyle("styleMainWindow")->bold);
}

TEST_F(prefsAppearanceTabTest, AStyleThatLeavesBoldUnchangedRecordsBoldButKeepsTheSampleLook) {
    auto style = std::make_shared<TextAttributes>(*storedStyle("styleMainWindow"));
    // The flag tells drawing to leave boldness as it is, whatever the bold field says. The click
    // therefore sets bold to true in the pending style, while the flag survives and the sample
    // stays plain.
    style->boldFlags = TextAttributes::Unchanged;
    prefs.set("styleMainWindow", style);
    open();
    page.bold_chk()->click();
    EXPECT_TRUE(pendingStyle("styleMainWindow")->bold);
    EXPECT_EQ(pendingStyle("styleMainWindow")->boldFlags, TextAttributes::Unchanged);
    EXPECT_FALSE(page.sampleList()->font().bold());
}

TEST_F(prefsAppearanceTabTest, TheSecondSelectorRowEditsTheFloatingStyleWithTheCompactSample) {
    open();
    page.textStyleSelect_pop()->setCurrentIndex(1);
    // isVisibleTo asks whether the widget would show if the page did, so the result does not
    // depend on the state of the page's own window.
    EXPECT_FALSE(page.sampleList()->isVisibleTo(&page));
    EXPECT_TRUE(page.sampleFloater()->isVisibleTo(&page));
    EXPECT_EQ(page.textSize_txt()->text(), "9");
    EXPECT_EQ(page.getCurrentTextStylePref(), "styleFloatingWindow");
    page.italic_chk()->click();
    const auto pending = pendingStyle("styleFloatingWindow");
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->italic);
    // The compact sample holds the pending style object itself, so later edits reach it without
    // being copied across.
    EXPECT_EQ(page.sampleFloater()->ta, pending);
    const auto lines = page.sampleFloater()->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].name, "Veskin");
    EXPECT_EQ(lines[0].status, ": In");
    EXPECT_NE(lines[1].colour, lines[0].colour); // Tobrin is off-line
    EXPECT_EQ(lines[2].colour, lines[0].colour);
    // The italic click must not spill into the main style: either that has no entry at all, or its
    // entry is not italic.
    EXPECT_FALSE(changes.defined("styleMainWindow") && pendingStyle("styleMainWindow")->italic);

    page.textStyleSelect_pop()->setCurrentIndex(0);
    EXPECT_TRUE(page.sampleList()->isVisibleTo(&page));
    EXPECT_FALSE(page.sampleFloater()->isVisibleTo(&page));
    // Choosing the first row again loads the main style into the shared controls: size 11 in place
    // of 9, and italic off.
    EXPECT_EQ(page.textSize_txt()->text(), "11");
    EXPECT_FALSE(page.italic_chk()->isChecked());
}

TEST_F(prefsAppearanceTabTest, FactoryDefaultsResetTheShownStyleAndColoursAndKeepTheRest) {
    open();
    page.textStyleSelect_pop()->setCurrentIndex(1);
    page.bold_chk()->click();
    // Row 0 has to be the one shown when the defaults are applied, because only the shown style is
    // reset; the floating style keeps its bold.
    page.textStyleSelect_pop()->setCurrentIndex(0);
    page.bold_chk()->click();
    page.useOnLineColor_rdb()->click();
    answer = kRed;
    page.onlineColor_but()->click();
    // A key that belongs to another page, put in to show that the reset leaves foreign entries
    // alone.
    changes.set("sortlast", true);

    // The factory values are collected in a hash of their own, so the stored settings and the
    // pending changes are not touched until factoryDefaults runs.
    aHash defaults;
    prefs.getDefaults(defaults);
    page.factoryDefaults(defaults);

    // The reset records the factory values as pending entries instead of removing the entries.
    // Stored settings that differ from the factory's would otherwise stay in force.
    EXPECT_FALSE(pendingStyle("styleMainWindow")->bold);
    EXPECT_TRUE(pendingStyle("styleFloatingWindow")->bold);
    EXPECT_EQ(changes.get("onlineColor"), Variant(Color{0, 0, 0}));
    EXPECT_EQ(changes.get("offlineUsers"), Variant(kGrey));
    EXPECT_EQ(changes.get("useStatusColoring"), Variant(true));
    EXPECT_EQ(changes.get("sortlast"), Variant(true));
    EXPECT_FALSE(page.bold_chk()->isChecked());
    EXPECT_TRUE(page.useStatusColor_rdb()->isChecked());
    EXPECT_FALSE(page.onlineColor_but()->isEnabled());
    EXPECT_EQ(page.onLineUsersColor, (Color{0, 0, 0}));
    EXPECT_TRUE(page.textStyles[1]->bold);
}

} // namespace
} // namespace pax

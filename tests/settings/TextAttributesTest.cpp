/*
 * Checks a text style from storage to use: written as typed lines and read back, built and copied,
 * applied to recording targets, compared with them, and searched for in a fake text field. Six
 * flags, one per attribute, steer the applying and comparing: 0 sets and compares the attribute, 1
 * leaves it out, and 2 flips bold, italic or underline. Reading a record from a typed string needs
 * its factory registered first, which the storage fixture does and undoes around each test.
 */
#include "settings/TextAttributes.h"

#include "tests/settings/FakeStyledField.h"
#include "tests/settings/recordFactory.h"
#include "tests/support/RecordingReportHost.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::FakeStyledField;
using testing::RecordingStyleTarget;
using TA = TextAttribute;

QString lines(std::initializer_list<const char*> items) {
    QString text;
    for (const char* item : items) {
        text += QString::fromUtf8(item) + QStringLiteral("\r\n");
    }
    return text;
}

// Geneva 12, colour 204/51/102, bold, bold flag Toggle and the others Unchanged.
TextAttributes workedExample() {
    TextAttributes style(QStringLiteral("Geneva"), 12);
    style.theColor = Color{204, 51, 102};
    style.bold = true;
    // setAllFlags writes all six flags, so the bold flag must be set after it; in the other order
    // bold would end as 1 instead of 2.
    style.setAllFlags(TextAttributes::Unchanged);
    style.boldFlags = TextAttributes::Toggle;
    return style;
}

// The factories live in a registry shared by the whole process, so each test registers them anew
// and clears them again; a leftover registration would reach later tests.
class TextAttributesStorage : public ::testing::Test {
protected:
    void SetUp() override { testing::recordFactory::registerAll(); }
    void TearDown() override { SerializableStuff::resetSerializableFactories(); }
    RecordingReportHost m_host;
};

TEST_F(TextAttributesStorage, NewStyleWritesItsFourteenLines) {
    // The order is font, size, three colour parts, three style switches and six flags: 1 + 1 + 3 +
    // 3 + 6 = 14 lines. The first letter gives the type: s for text, i for a number, b for true or
    // false.
    EXPECT_EQ(TextAttributes().serialize(), lines({"sGeneva", "i11", "i0", "i0", "i0", "bf", "bf",
                                                   "bf", "i0", "i0", "i0", "i0", "i0", "i0"}));
}

TEST_F(TextAttributesStorage, WorkedExampleIsStoredAsOneObjectLineAndReadsBack) {
    const auto style = std::make_shared<TextAttributes>(workedExample());
    EXPECT_EQ(style->serialize(), lines({"sGeneva", "i12", "i204", "i51", "i102", "bt", "bf", "bf",
                                         "i2", "i1", "i1", "i1", "i1", "i1"}));
    const QString typed = testing::typedString(style);
    // In the typed string each CR LF of the record becomes a backslash and an n, two plain
    // characters, so the whole object fits on one line of a settings file. The letter o, the type
    // name and a dot come before it.
    EXPECT_EQ(typed,
              "oTextAttributes.sGeneva\\ni12\\ni204\\ni51\\ni102\\nbt\\nbf\\nbf\\ni2\\ni1\\ni1"
              "\\ni1\\ni1\\ni1\\n");

    const auto back = testing::readTyped<TextAttributes>(typed);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->serialize(), style->serialize());
}

TEST_F(TextAttributesStorage, ReadingKeepsFieldsWhoseLinesAreMissingAndClampsTheColour) {
    TextAttributes style;
    style.boldFlags = 7;
    // Six of the fourteen lines are given, and reading still succeeds. Colour parts are held to 0
    // to 255, so 300 becomes 255, -5 becomes 0 and 12 stays.
    EXPECT_TRUE(style.unserialize(lines({"sMonaco", "i9", "i300", "i-5", "i12", "bt"})));
    EXPECT_EQ(style.font, "Monaco");
    EXPECT_EQ(style.size, 9);
    EXPECT_EQ(style.theColor, (Color{255, 0, 12}));
    EXPECT_TRUE(style.bold);
    EXPECT_EQ(style.boldFlags, 7);
    EXPECT_TRUE(m_host.shownReports.isEmpty());
}

TEST(TextAttributesConstruction, EmptyFontAndZeroSizeKeepTheNewStyleValues) {
    // Only an exact zero or an empty name falls back to the default; -3 is not zero and passes
    // through unchanged.
    const struct {
        const char* font;
        qint32 size;
        const char* expectedFont;
        qint32 expectedSize;
    } cases[] = {
        {"", 0, "Geneva", 11},
        {"Monaco", 0, "Monaco", 11},
        {"", 14, "Geneva", 14},
        {"Monaco", -3, "Monaco", -3},
    };
    for (const auto& c : cases) {
        const TextAttributes style(QString::fromUtf8(c.font), c.size);
        TextAttributes expected;
        expected.font = QString::fromUtf8(c.expectedFont);
        expected.size = c.expectedSize;
        EXPECT_EQ(style.serialize(), expected.serialize()) << c.font << " " << c.size;
    }
}

TEST(TextAttributesConstruction, CopyGoesThroughFontAndSizeAndTakesEverythingElse) {
    TextAttributes source = workedExample();
    // The fields are emptied after construction, so the source really holds an empty font and size
    // 0. The copy runs them through the same fallback and gets Geneva 11, not the Geneva 12 the
    // source began with.
    source.font.clear();
    source.size = 0;
    source.italic = true;
    source.colorFlags = 5;
    const TextAttributes copy(source);
    EXPECT_EQ(copy.font, "Geneva");
    EXPECT_EQ(copy.size, 11);
    EXPECT_EQ(copy.theColor, source.theColor);
    EXPECT_TRUE(copy.bold && copy.italic && !copy.underlined);
    EXPECT_EQ(copy.boldFlags, 2);
    EXPECT_EQ(copy.colorFlags, 5);
    EXPECT_EQ(copy.fontFlags, 1);
}

TEST(TextAttributesConstruction, SetAllFlagsWithToggleSparesFontSizeAndColour) {
    TextAttributes style;
    // Font, size and colour have no opposite to flip to, so their flags end at 0 and the style
    // still sets them. Unchanged has a meaning for all six and reaches them all.
    style.setAllFlags(TextAttributes::Toggle);
    EXPECT_EQ((std::array{style.boldFlags, style.italicFlags, style.underlinedFlags}),
              (std::array{2, 2, 2}));
    EXPECT_EQ((std::array{style.fontFlags, style.sizeFlags, style.colorFlags}),
              (std::array{0, 0, 0}));
    style.setAllFlags(TextAttributes::Unchanged);
    EXPECT_EQ((std::array{style.boldFlags, style.italicFlags, style.underlinedFlags,
                          style.fontFlags, style.sizeFlags, style.colorFlags}),
              (std::array{1, 1, 1, 1, 1, 1}));
}

// A style that sets everything: Monaco 14, red, bold, italic, underlined.
TextAttributes loudStyle() {
    TextAttributes style(QStringLiteral("Monaco"), 14);
    style.theColor = Color{255, 0, 0};
    style.bold = style.italic = style.underlined = true;
    return style;
}

TEST(TextAttributesApplying, EachKindOfTargetTakesItsAttributesInItsOrder) {
    const TextAttributes style = loudStyle();
    RecordingStyleTarget field;
    RecordingStyleTarget listBox;
    RecordingStyleTarget graphics;
    style.applyToField(field);
    style.applyToListBox(listBox);
    style.applyToGraphics(graphics);

    using V = std::vector<TA>;
    EXPECT_EQ(field.setOrder,
              (V{TA::Font, TA::Size, TA::Color, TA::Underline, TA::Bold, TA::Italic}));
    EXPECT_EQ(listBox.setOrder, (V{TA::Font, TA::Size, TA::Underline, TA::Bold, TA::Italic}));
    EXPECT_EQ(graphics.setOrder,
              (V{TA::Font, TA::Size, TA::Underline, TA::Bold, TA::Italic, TA::Color}));
    EXPECT_EQ(field.values,
              (testing::AttributeValues{Variant("Monaco"), Variant(14.0), Variant(Color{255, 0, 0}),
                                        Variant(true), Variant(true), Variant(true)}));
}

TEST(TextAttributesApplying, ToggleFlipsStylesButLeavesFontSizeAndColour) {
    TextAttributes style = loudStyle();
    style.boldFlags = style.italicFlags = style.underlinedFlags = TextAttributes::Toggle;
    // Assigned one by one because setAllFlags with Toggle would leave these three at 0, and
    // Monaco, 14 and red would then be written.
    style.fontFlags = style.sizeFlags = style.colorFlags = TextAttributes::Toggle;
    RecordingStyleTarget target;
    target.values[size_t(TA::Italic)] = true;
    const testing::AttributeValues before = target.values;

    style.applyToField(target);
    EXPECT_EQ(target.values[size_t(TA::Bold)], Variant(true));
    EXPECT_EQ(target.values[size_t(TA::Italic)], Variant(false));
    EXPECT_EQ(target.values[size_t(TA::Font)], before[size_t(TA::Font)]);
    EXPECT_EQ(target.values[size_t(TA::Size)], before[size_t(TA::Size)]);
    EXPECT_EQ(target.values[size_t(TA::Color)], before[size_t(TA::Color)]);

    style.applyToField(target);
    EXPECT_EQ(target.values, before) << "toggling twice returns to the first state";
}

TEST(TextAttributesApplying, NonZeroFlagsNeitherReadNorWrite) {
    TextAttributes style = loudStyle();
    style.setAllFlags(TextAttributes::Unchanged);
    style.boldFlags = 9;
    RecordingStyleTarget target;
    style.applyToGraphics(target);
    EXPECT_TRUE(target.setOrder.empty());
}

TEST(TextAttributesMatching, OnlyAttributesWithFlagZeroAreCompared) {
    RecordingStyleTarget target;
    target.values[size_t(TA::Font)] = QStringLiteral("GENEVA");
    TextAttributes style;
    EXPECT_TRUE(style.matches(target)) << "font names ignore letter case";

    target.values[size_t(TA::Size)] = 12.0;
    EXPECT_FALSE(style.matches(target));
    style.sizeFlags = TextAttributes::Toggle;
    EXPECT_TRUE(style.matches(target));

    target.values[size_t(TA::Bold)] = Variant(); // mixed
    EXPECT_FALSE(style.matches(target));
    style.setAllFlags(TextAttributes::Unchanged);
    EXPECT_TRUE(style.matches(target)) << "a style without zero flags matches anything";
}

class TextFieldStyles : public ::testing::Test {
protected:
    // With the other five flags at Unchanged, this style finds, compares and writes bold alone, so
    // a run's font or size cannot affect a test.
    TextAttributes boldOnly() const {
        TextAttributes style;
        style.setAllFlags(TextAttributes::Unchanged);
        style.bold = true;
        style.boldFlags = TextAttributes::Set;
        return style;
    }
    static QString boldMap(const FakeStyledField& field) {
        // One character per letter of the text: # where bold is true, a dot elsewhere.
        return field.map(TA::Bold, Variant(true));
    }
};

TEST_F(TextFieldStyles, FindStyleFindsRunsAndPutsTheSelectionBack) {
    FakeStyledField field(QStringLiteral("abcdefghij"));
    field.setRange(2, 3, TA::Bold, true);
    field.setRange(8, 2, TA::Bold, true);
    field.select(1, 4);

    // Bold covers 2 to 4 and 8 to 9. A search that begins inside a run reports the rest of it, so
    // 3 gives start 3 and length 2; 5 skips ahead to 8; a negative start counts as the beginning
    // of the text.
    const struct {
        qsizetype from;
        qsizetype start;
        qsizetype length;
    } cases[] = {
        {0, 2, 3}, {3, 3, 2}, {5, 8, 2}, {9, 9, 1}, {-4, 2, 3},
    };
    for (const auto& c : cases) {
        qsizetype start = -1;
        qsizetype length = -1;
        boldOnly().findStyle(field, start, length, c.from);
        EXPECT_EQ(start, c.start) << c.from;
        EXPECT_EQ(length, c.length) << c.from;
        EXPECT_EQ(field.selectionStart(), 1);
        EXPECT_EQ(field.selectionLength(), 4);
    }
}

TEST_F(TextFieldStyles, FindStyleWithoutAMatchGivesTheTextLengthAndKeepsLength) {
    FakeStyledField field(QStringLiteral("plain"));
    qsizetype start = -1;
    qsizetype length = 42;
    boldOnly().findStyle(field, start, length, 0);
    // A caller has to compare start with the text length before it uses length, since length keeps
    // whatever it held, here 42.
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 42);
}

TEST_F(TextFieldStyles, ReplaceRestylesEveryRunOfTheOldStyle) {
    FakeStyledField field(QStringLiteral("abcdefghij"));
    field.setRange(0, 2, TA::Bold, true);
    field.setRange(5, 3, TA::Bold, true);
    field.select(4, 0);
    TextAttributes italic;
    italic.setAllFlags(TextAttributes::Unchanged);
    italic.italic = true;
    italic.italicFlags = TextAttributes::Set;

    // The italic style leaves bold alone, so a restyled run still matches the old style. The
    // search therefore has to go on behind each run; starting over at 0 would find the first run
    // forever.
    italic.setEditFieldStyleReplace(field, boldOnly());
    EXPECT_EQ(field.map(TA::Italic, Variant(true)), "##...###..");
    EXPECT_EQ(boldMap(field), "##...###..");
    EXPECT_EQ(field.selectionStart(), 4);
    EXPECT_EQ(field.selectionLength(), 0);
}

TEST_F(TextFieldStyles, WholeFieldAndSelectionStylesReachTheirTargets) {
    FakeStyledField field(QStringLiteral("abcdef"));
    field.select(1, 2);
    boldOnly().setEditFieldSelectionStyle(field);
    EXPECT_EQ(boldMap(field), ".##...");
    EXPECT_TRUE(boldOnly().isSelectionThisStyle(field));
    boldOnly().setEditFieldStyle(field);
    EXPECT_EQ(field.m_whole.setOrder, std::vector<TA>{TA::Bold});
}

TEST_F(TextFieldStyles, AddressesAreStyledAtTheOffsetAndRecorded) {
    // The address is 11 characters long and starts at 4. Its recorded end is start plus length
    // plus one, 4 + 11 + 1 = 16, while the styling covers 4 to 14. An offset of 2 shifts both, to
    // 6 and 18.
    const struct {
        qsizetype offset;
        const char* map;
        QList<qsizetype> ranges;
    } cases[] = {
        {0, "....###########....", {4, 16}},
        {2, "......###########..", {6, 18}},
    };
    for (const auto& c : cases) {
        FakeStyledField field(QStringLiteral("see www.abcd.de now"));
        field.select(0, 3);
        // The 99 already in the list must stay in front, since found ranges are appended.
        QList<qsizetype> ranges{99};
        boldOnly().setEditFieldURLstyle(field, c.offset, ranges);
        EXPECT_EQ(boldMap(field), c.map) << c.offset;
        EXPECT_EQ(ranges, QList<qsizetype>{99} + c.ranges);
        EXPECT_EQ(field.selectionStart(), 0);
        EXPECT_EQ(field.selectionLength(), 3);
    }
}

TEST_F(TextFieldStyles, TextWithoutAddressesChangesNothing) {
    FakeStyledField field(QStringLiteral("no address here"));
    QList<qsizetype> ranges;
    boldOnly().setEditFieldURLstyle(field, 0, ranges);
    EXPECT_TRUE(ranges.isEmpty());
    EXPECT_EQ(boldMap(field), QString(15, u'.'));
}

TEST_F(TextFieldStyles, EveryAddressOfATextIsStyled) {
    FakeStyledField field(QStringLiteral("a@b.de and http://x.org/p"));
    QList<qsizetype> ranges;
    boldOnly().setEditFieldURLstyle(field, 0, ranges);
    EXPECT_EQ(ranges, (QList<qsizetype>{0, 7, 11, 26}));
}

} // namespace
} // namespace pax

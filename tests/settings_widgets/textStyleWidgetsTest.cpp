/*
 * Checks what a TextAttributes does to a text edit, a list box and a painter, and how it is
 * compared with or searched for in text. Each attribute carries its own flag, which decides
 * whether it is left alone, set or toggled, and the tests switch off the flags they don't want
 * involved. In the text edit tests styles go in through a TextEditField, and the results are read
 * back from the QTextEdit's document.
 */
#include "settings/widgets/textStyleWidgets.h"
#include "settings/widgets/TextEditField.h"
#include "settings/widgets/fontAttributes.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace pax {
namespace {

TextAttributes only(TextAttribute which, auto value) {
    TextAttributes style;
    // With every flag Unchanged first, just the chosen attribute is applied or compared. A kind
    // other than Bold or Italic gives a style that sets nothing.
    style.setAllFlags(TextAttributes::Unchanged);
    switch (which) {
    case TextAttribute::Bold:
        style.bold = value;
        style.boldFlags = TextAttributes::Set;
        break;
    case TextAttribute::Italic:
        style.italic = value;
        style.italicFlags = TextAttributes::Set;
        break;
    default:
        break;
    }
    return style;
}

// Monaco 14, red, bold and underlined, every flag Set.
TextAttributes loudStyle() {
    TextAttributes style(QStringLiteral("Monaco"), 14);
    style.theColor = Color{255, 0, 0};
    style.bold = style.underlined = true;
    return style;
}

class TextEditStyles : public ::testing::Test {
protected:
    TextEditStyles() : m_field(m_edit) {}

    void setText(const QString& text) { m_edit.setPlainText(text); }
    QTextCharFormat formatAt(int position) {
        QTextCursor cursor(m_edit.document());
        cursor.setPosition(position + 1); // the format of the character before the cursor
        return cursor.charFormat();
    }
    // '#' for every bold character, '.' for the others.
    QString boldMap() {
        QString marks;
        // A paragraph break is one character in the plain text and one position in the document,
        // so the same index serves both.
        for (int i = 0; i < m_edit.toPlainText().size(); ++i) {
            marks += formatAt(i).fontWeight() >= QFont::Bold ? u'#' : u'.';
        }
        return marks;
    }
    // The range stays selected afterwards, so a test that depends on the selection must make its
    // own.
    void makeBold(int start, int length) {
        m_field.select(start, length);
        only(TextAttribute::Bold, true).setEditFieldSelectionStyle(m_field);
    }

    // Must stay declared before m_field, which is built from it; members are destroyed in reverse
    // order, so the field also goes first.
    QTextEdit m_edit;
    TextEditField m_field;
};

TEST_F(TextEditStyles, TheWholeFieldTakesEveryAttribute) {
    setText("first line\nsecond");
    loudStyle().setEditFieldStyle(m_field);
    // The break is character 10, so position 12 lies in the second paragraph and shows that the
    // style reaches past the first.
    for (int position : {0, 12}) {
        const QTextCharFormat format = formatAt(position);
        EXPECT_EQ(format.font().family(), "Monaco");
        EXPECT_EQ(format.font().pixelSize(), 14) << "a 72-dpi point is a pixel";
        EXPECT_EQ(format.foreground().color(), QColor(255, 0, 0));
        EXPECT_TRUE(format.fontUnderline());
        EXPECT_EQ(format.fontWeight(), QFont::Bold);
        EXPECT_FALSE(format.fontItalic());
    }
    // The document's default font and the widget's text colour change as well, not just the
    // existing characters.
    EXPECT_EQ(m_edit.document()->defaultFont().family(), "Monaco");
    EXPECT_EQ(m_edit.palette().color(QPalette::Text), QColor(255, 0, 0));
}

TEST_F(TextEditStyles, ToggledBoldTwiceReturnsTheFieldToItsFirstState) {
    setText("abc");
    TextAttributes toggle;
    toggle.setAllFlags(TextAttributes::Unchanged);
    toggle.boldFlags = TextAttributes::Toggle;
    toggle.setEditFieldStyle(m_field);
    EXPECT_EQ(boldMap(), "###");
    toggle.setEditFieldStyle(m_field);
    EXPECT_EQ(boldMap(), "...");
}

TEST_F(TextEditStyles, SelectionStylesAndTestsSeeOnlyTheSelection) {
    setText("abcdef");
    makeBold(1, 2);
    EXPECT_EQ(boldMap(), ".##...");
    EXPECT_EQ(m_field.selectionStart(), 1);
    EXPECT_EQ(m_field.selectionLength(), 2);

    // The whole text becomes bold Monaco, so the test of two characters below can match on both
    // the font and the weight.
    m_field.select(0, 6);
    loudStyle().setEditFieldSelectionStyle(m_field);
    TextAttributes monaco = only(TextAttribute::Bold, true);
    monaco.font = QStringLiteral("MONACO");
    monaco.fontFlags = TextAttributes::Set;
    // Size, colour and the other attributes are still Unchanged in this style, so they take no
    // part in the comparison.
    m_field.select(2, 2);
    EXPECT_TRUE(monaco.isSelectionThisStyle(m_field)) << "font names ignore letter case";
}

TEST_F(TextEditStyles, AMixedSelectionIsInNoStyle) {
    setText("abcdef");
    makeBold(0, 2);
    // The selection holds the bold "b" and the plain "c".
    m_field.select(1, 2);
    EXPECT_FALSE(only(TextAttribute::Bold, true).isSelectionThisStyle(m_field));
    EXPECT_FALSE(only(TextAttribute::Bold, false).isSelectionThisStyle(m_field))
        << "a mixed selection is in neither style";
}

TEST_F(TextEditStyles, FindStyleWalksRunsAndLeavesTheSelection) {
    setText("abcde\nfghij");
    // The break is character 5, so this run covers 2 to 6, "cde", the break and "f"; the next one
    // covers 9 and 10, the last two characters.
    makeBold(2, 5); // across the paragraph break
    makeBold(9, 2);
    m_field.select(3, 1);

    const TextAttributes bold = only(TextAttribute::Bold, true);
    qsizetype start = -1;
    qsizetype length = -1;
    bold.findStyle(m_field, start, length, 0);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 5);
    // Starting at 7, just behind the first run, finds the second one.
    bold.findStyle(m_field, start, length, 7);
    EXPECT_EQ(start, 9);
    EXPECT_EQ(length, 2) << "a run that reaches the end of the text";
    // A recognisable value, to show that a search without a match leaves the length as it was and
    // puts the start at the end of the text, 11.
    length = 77;
    only(TextAttribute::Italic, true).findStyle(m_field, start, length, 0);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(m_field.selectionStart(), 3);
    EXPECT_EQ(m_field.selectionLength(), 1);
}

TEST_F(TextEditStyles, ReplaceAndAddressStylesWorkOnTheControl) {
    // The address takes 11 characters, 4 to 14, which is where the bold marks stand.
    setText("see www.abcd.de now");
    QList<qsizetype> ranges;
    only(TextAttribute::Bold, true).setEditFieldURLstyle(m_field, 0, ranges);
    EXPECT_EQ(boldMap(), "....###########....");
    EXPECT_EQ(ranges, (QList<qsizetype>{4, 16}));

    // The argument is the style searched for and the object is the one put in its place: with the
    // roles reversed, the plain characters would turn bold.
    only(TextAttribute::Bold, false)
        .setEditFieldStyleReplace(m_field, only(TextAttribute::Bold, true));
    EXPECT_EQ(boldMap(), QString(19, u'.'));
}

TEST(ListBoxStyle, TakesTheFontButNeverTheColour) {
    QListWidget list;
    const QColor before = list.palette().color(QPalette::Text);
    TextAttributes style = loudStyle();
    // A family that is not installed would be replaced by the general font, and the comparison of
    // names below would fail.
    style.font = QFontDatabase::families().constFirst(); // one this machine has
    textStyleWidgets::setListBoxStyle(style, list);
    EXPECT_EQ(list.font().family(), style.font);
    EXPECT_EQ(list.font().pixelSize(), 14) << "a 72-dpi point is a pixel";
    // QFont holds the size asked for, while QFontInfo tells the size of the font really used.
    EXPECT_EQ(QFontInfo(list.font()).pixelSize(), 14);
    EXPECT_TRUE(list.font().bold() && list.font().underline() && !list.font().italic());
    EXPECT_EQ(list.palette().color(QPalette::Text), before);
}

// The factory style names a font this machine lacks: the desktop's general font draws it, and
// the name of the font in use says which.
TEST(ListBoxStyle, AFontThatIsNotInstalledIsDrawnInTheGeneralFont) {
    // With this font installed, the fallback would not be exercised, so the test stops here.
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Geneva")));
    QListWidget list;
    textStyleWidgets::setListBoxStyle(TextAttributes(), list);
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(list.font().family(), general.family());
    EXPECT_EQ(list.font().pixelSize(), 11);
    EXPECT_EQ(fontAttributes::familyInUse(QStringLiteral("Geneva")), QFontInfo(general).family());
    EXPECT_TRUE(QFontDatabase::hasFamily(fontAttributes::familyInUse(QStringLiteral("Geneva"))));
}

TEST(ListBoxStyle, DrawsAnOversizedStyleAtTheLargestSizeAndIgnoresNoSize) {
    QListWidget list;
    const QFont before = list.font();
    TextAttributes style = loudStyle();
    style.size = 0;
    textStyleWidgets::setListBoxStyle(style, list);
    // A QFont keeps its size either in pixels or in points and gives -1 for the other, so both are
    // compared to show that size 0 changed neither.
    EXPECT_EQ(list.font().pixelSize(), before.pixelSize());
    EXPECT_EQ(list.font().pointSizeF(), before.pointSizeF());
    // The largest 32-bit size must be cut to 400 pixels.
    style.size = 2147483647;
    textStyleWidgets::setListBoxStyle(style, list);
    EXPECT_EQ(list.font().pixelSize(), 400);
}

TEST(GraphicsStyle, SetsTheFontAndThePenColourKeepingThePen) {
    QImage canvas(10, 10, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    // The width of 3 differs from the default, so it shows whether the pen was recoloured or
    // replaced.
    painter.setPen(QPen(Qt::blue, 3));
    TextAttributes style = loudStyle();
    // Each attribute follows its own flag, so the size and the colour are still applied.
    style.fontFlags = TextAttributes::Toggle;
    textStyleWidgets::setGraphicsStyle(style, painter);
    EXPECT_NE(painter.font().family(), "Monaco") << "a toggle flag leaves the font alone";
    EXPECT_EQ(painter.font().pixelSize(), 14);
    EXPECT_EQ(painter.pen().color(), QColor(255, 0, 0));
    EXPECT_EQ(painter.pen().width(), 3);
}

} // namespace
} // namespace pax

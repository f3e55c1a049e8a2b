/*
 * Translates single style attributes between Variant values and Qt's fonts, colours and character
 * formats. get() and set() work on a font and colour pair, while formatOf() builds a format to be
 * merged into existing text. set() and formatOf() share the same size limits, so a default font
 * and the characters formatted with it agree. The last two functions deal with families that are
 * not installed.
 */
#include "settings/widgets/fontAttributes.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace pax::fontAttributes {

namespace {

QColor toQColor(const Variant& value) {
    const Color c = value.toColor();
    return QColor(c.red, c.green, c.blue);
}

int pixelsOf(const Variant& value) {
    // The cap comes before the rounding, so a huge number cannot overflow the int: 1000 gives 400,
    // and 12.5 rounds to 13. Callers let only values of at least 1 through, so the result is a
    // valid pixel size.
    return int(std::lround(std::min(value.toNumber(), kLargestSize)));
}

} // namespace

// pixelSize() is -1 for a font sized in points, in which case QFontInfo supplies the size. A value
// outside the enumeration gives an empty Variant.
Variant get(const QFont& font, const QColor& color, TextAttribute which) {
    switch (which) {
    case TextAttribute::Font:
        return font.family();
    case TextAttribute::Size:
        // A font sized in points (the desktop's) is read as the pixels it is drawn with.
        return double(font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize());
    case TextAttribute::Color:
        return Color{color.red(), color.green(), color.blue()};
    case TextAttribute::Underline:
        return font.underline();
    case TextAttribute::Bold:
        return font.bold();
    case TextAttribute::Italic:
        return font.italic();
    }
    return Variant();
}

void set(QFont& font, QColor& color, TextAttribute which, const Variant& value) {
    switch (which) {
    case TextAttribute::Font:
        font.setFamily(value.toText());
        return;
    case TextAttribute::Size:
        if (value.toNumber() >= 1) {
            font.setPixelSize(pixelsOf(value));
        }
        return;
    case TextAttribute::Color:
        color = toQColor(value);
        return;
    case TextAttribute::Underline:
        font.setUnderline(value.toBoolean());
        return;
    case TextAttribute::Bold:
        font.setBold(value.toBoolean());
        return;
    case TextAttribute::Italic:
        font.setItalic(value.toBoolean());
        return;
    }
}

QTextCharFormat formatOf(TextAttribute which, const Variant& value) {
    // Starts with no properties; whatever stays unset leaves the text's own value alone in a
    // merge. That is also how a size below 1 is ignored.
    QTextCharFormat format;
    switch (which) {
    case TextAttribute::Font:
        format.setFontFamilies(QStringList{value.toText()});
        break;
    case TextAttribute::Size:
        if (value.toNumber() >= 1) {
            // Set as a raw property because QTextCharFormat's own size setter takes points.
            format.setProperty(QTextFormat::FontPixelSize, pixelsOf(value));
        }
        break;
    case TextAttribute::Color:
        format.setForeground(toQColor(value));
        break;
    case TextAttribute::Underline:
        format.setFontUnderline(value.toBoolean());
        break;
    case TextAttribute::Bold:
        // Normal is written out for false, since leaving the weight unset would not take bold off
        // text that has it.
        format.setFontWeight(value.toBoolean() ? QFont::Bold : QFont::Normal);
        break;
    case TextAttribute::Italic:
        format.setFontItalic(value.toBoolean());
        break;
    }
    return format;
}

QString drawnFamily(const QString& family) {
    if (QFontDatabase::hasFamily(family)) {
        return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString familyInUse(const QString& family) {
    // QFontInfo tells which font the matcher really chose, whereas QFont::family() would only
    // repeat the requested name.
    return QFontInfo(QFont(drawnFamily(family))).family();
}

} // namespace pax::fontAttributes

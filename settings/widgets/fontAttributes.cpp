#include "settings/widgets/fontAttributes.h"

#include <algorithm>

namespace pax::fontAttributes {

namespace {

QColor toQColor(const Variant& value) {
    const Color c = value.toColor();
    return QColor(c.red, c.green, c.blue);
}

} // namespace

Variant get(const QFont& font, const QColor& color, TextAttribute which) {
    switch (which) {
    case TextAttribute::Font:
        return font.family();
    case TextAttribute::Size:
        return font.pointSizeF();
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
        if (value.toNumber() > 0) {
            font.setPointSizeF(std::min(value.toNumber(), kLargestPointSize));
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
    QTextCharFormat format;
    switch (which) {
    case TextAttribute::Font:
        format.setFontFamilies(QStringList{value.toText()});
        break;
    case TextAttribute::Size:
        if (value.toNumber() > 0) {
            format.setFontPointSize(value.toNumber());
        }
        break;
    case TextAttribute::Color:
        format.setForeground(toQColor(value));
        break;
    case TextAttribute::Underline:
        format.setFontUnderline(value.toBoolean());
        break;
    case TextAttribute::Bold:
        format.setFontWeight(value.toBoolean() ? QFont::Bold : QFont::Normal);
        break;
    case TextAttribute::Italic:
        format.setFontItalic(value.toBoolean());
        break;
    }
    return format;
}

} // namespace pax::fontAttributes

/*
 * Holds a text style and applies it to fields, list boxes and graphics, or looks for it in a
 * field. Each attribute has a value and a flag: the flag decides whether apply writes the value,
 * inverts what the target has, or leaves it alone, and whether matches looks at the attribute.
 * Searching and restyling work by moving the field's selection, which a selectionKeeper puts back
 * afterwards. The text form is a fixed sequence of typed lines that serialize and
 * unserializeFields must agree on.
 */
#include "settings/TextAttributes.h"

#include "core/SerializableStuff.h"
#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "core/typedLineReader.h"

#include <algorithm>

namespace pax {

namespace {

using TA = TextAttribute;

// The order in which attributes are written to a field; matches walks the same list, so an
// attribute missing here would be neither applied nor compared.
constexpr TextAttribute kFieldOrder[] = {TA::Font,      TA::Size, TA::Color,
                                         TA::Underline, TA::Bold, TA::Italic};
// Has no Color, so applying a style to a list box leaves its colour alone whatever colorFlags
// says.
constexpr TextAttribute kListBoxOrder[] = {TA::Font, TA::Size, TA::Underline, TA::Bold, TA::Italic};
constexpr TextAttribute kGraphicsOrder[] = {TA::Font, TA::Size,   TA::Underline,
                                            TA::Bold, TA::Italic, TA::Color};

// These three are on or off and so have an opposite; a Toggle flag on font, size or colour does
// nothing in apply.
bool isToggleable(TextAttribute which) {
    return which == TA::Underline || which == TA::Bold || which == TA::Italic;
}

// Puts a field's selection back when an operation that moves it ends, however it ends.
class selectionKeeper {
public:
    explicit selectionKeeper(styledTextField& field)
        : m_field(field), m_start(field.selectionStart()), m_length(field.selectionLength()) {}
    ~selectionKeeper() { m_field.select(m_start, m_length); }
    selectionKeeper(const selectionKeeper&) = delete;
    selectionKeeper& operator=(const selectionKeeper&) = delete;

private:
    styledTextField& m_field;
    qsizetype m_start;
    qsizetype m_length;
};

} // namespace

// An empty font or a size of 0 means not given and leaves the member's default standing.
TextAttributes::TextAttributes(const QString& font, qint32 size) {
    if (!font.isEmpty()) {
        this->font = font;
    }
    if (size != 0) {
        this->size = size;
    }
}

TextAttributes::TextAttributes(const TextAttributes& other)
    : TextAttributes(other.font, other.size) {
    // The fields are copied by hand, so a field added to the class needs its line here, in
    // serialize and in unserializeFields.
    theColor = other.theColor;
    italic = other.italic;
    bold = other.bold;
    underlined = other.underlined;
    boldFlags = other.boldFlags;
    fontFlags = other.fontFlags;
    italicFlags = other.italicFlags;
    sizeFlags = other.sizeFlags;
    colorFlags = other.colorFlags;
    underlinedFlags = other.underlinedFlags;
}

QString TextAttributes::serialize() const {
    return reportFailures(QStringLiteral("serialize"), QString(), [&] {
        // The position alone identifies a value, as no names are written: 14 values, with the
        // colour as three numbers and the flags last. Moving one makes stored styles read back
        // wrongly.
        const Variant lines[] = {font,          size,           theColor.red, theColor.green,
                                 theColor.blue, bold,           italic,       underlined,
                                 boldFlags,     fontFlags,      italicFlags,  sizeFlags,
                                 colorFlags,    underlinedFlags};
        QString text;
        for (const Variant& line : lines) {
            text += SerializableStuff::serializeToString(line);
        }
        return text;
    });
}

bool TextAttributes::unserialize(const QString& text) {
    return reportFailures(QStringLiteral("unserialize"), false, [&] {
        // The fields are filled as they are read, so a failure partway gives false with the
        // earlier fields already replaced.
        unserializeFields(text);
        return true;
    });
}

void TextAttributes::unserializeFields(const QString& text) {
    typedLineReader lines(text);
    lines.read(font);
    lines.read(size);
    qint32 rgb[] = {theColor.red, theColor.green, theColor.blue};
    for (qint32& component : rgb) {
        lines.read(component);
        // Keeps a stored component within a byte: 300 becomes 255 and -5 becomes 0.
        component = std::clamp(component, 0, 255);
    }
    theColor = Color{rgb[0], rgb[1], rgb[2]};
    for (bool* field : {&bold, &italic, &underlined}) {
        lines.read(*field);
    }
    for (qint32* flag :
         {&boldFlags, &fontFlags, &italicFlags, &sizeFlags, &colorFlags, &underlinedFlags}) {
        lines.read(*flag);
    }
}

void TextAttributes::setAllFlags(qint32 value) {
    boldFlags = value;
    italicFlags = value;
    underlinedFlags = value;
    // With Toggle, the font, size and colour flags keep what they had, as these attributes have no
    // opposite to switch to.
    if (value != Toggle) {
        fontFlags = value;
        sizeFlags = value;
        colorFlags = value;
    }
}

qint32 TextAttributes::flagOf(TextAttribute which) const {
    switch (which) {
    case TA::Font:
        return fontFlags;
    case TA::Size:
        return sizeFlags;
    case TA::Color:
        return colorFlags;
    case TA::Underline:
        return underlinedFlags;
    case TA::Bold:
        return boldFlags;
    case TA::Italic:
        return italicFlags;
    }
    // Reached only by a value outside the enumerators; Unchanged makes apply and matches pass over
    // it.
    return Unchanged;
}

Variant TextAttributes::valueOf(TextAttribute which) const {
    switch (which) {
    case TA::Font:
        return font;
    case TA::Size:
        return double(size);
    case TA::Color:
        return theColor;
    case TA::Underline:
        return underlined;
    case TA::Bold:
        return bold;
    case TA::Italic:
        return italic;
    }
    return Variant();
}

void TextAttributes::apply(TextStyleTarget& target, std::span<const TextAttribute> order) const {
    for (const TextAttribute which : order) {
        const qint32 flag = flagOf(which);
        // Set writes the stored value whatever the target has. Toggle ignores the stored value and
        // inverts the target's own, so applying it twice brings an on/off attribute back.
        if (flag == Set) {
            target.setAttribute(which, valueOf(which));
        } else if (flag == Toggle && isToggleable(which)) {
            target.setAttribute(which, !target.attribute(which).toBoolean());
        }
    }
}

void TextAttributes::applyToField(TextStyleTarget& target) const {
    apply(target, kFieldOrder);
}

void TextAttributes::applyToListBox(TextStyleTarget& target) const {
    apply(target, kListBoxOrder);
}

void TextAttributes::applyToGraphics(TextStyleTarget& target) const {
    apply(target, kGraphicsOrder);
}

bool TextAttributes::attributeMatches(TextAttribute which, const Variant& targetValue) const {
    if (targetValue.isNil()) {
        return false; // a mixed selection is in no one style
    }
    switch (which) {
    case TA::Font:
        return textEquals(targetValue.toText(), font);
    case TA::Size:
        return targetValue.toNumber() == double(size);
    default:
        // Colour and the on/off attributes compare as variants, without the conversion that font
        // and size get above.
        return targetValue == valueOf(which);
    }
}

bool TextAttributes::matches(const TextStyleTarget& target) const {
    return std::all_of(std::begin(kFieldOrder), std::end(kFieldOrder), [&](TextAttribute which) {
        // Only attributes flagged Set are compared, so a style with none of them matches any
        // target.
        return flagOf(which) != Set || attributeMatches(which, target.attribute(which));
    });
}

void TextAttributes::setEditFieldStyle(styledTextField& field) const {
    applyToField(field.wholeField());
}

void TextAttributes::setEditFieldSelectionStyle(styledTextField& field) const {
    applyToField(field.selection());
}

bool TextAttributes::isSelectionThisStyle(styledTextField& field) const {
    return matches(field.selection());
}

// Finds the first run in this style at or after from. With ten characters of which 3 to 5 match,
// the single-character probes fail at 0, 1 and 2 and succeed at 3; the run then grows to three
// characters and stops when a fourth spoils the match, giving start 3 and length 3. When nothing
// matches, start is the text length and length is left as it was, so callers must test start
// first.
void TextAttributes::findStyle(styledTextField& field, qsizetype& start, qsizetype& length,
                               qsizetype from) const {
    selectionKeeper keeper(field);
    const qsizetype textLength = field.text().size();
    qsizetype p = std::max<qsizetype>(from, 0);
    for (; p < textLength; ++p) {
        // The style is read through the field's selection, so each probe has to move it.
        field.select(p, 1);
        if (isSelectionThisStyle(field)) {
            break;
        }
    }
    if (p >= textLength) {
        start = textLength;
        return;
    }
    start = p;
    qsizetype n = 1;
    while (start + n < textLength) {
        // The whole run is selected again with one more character; a target that reports a mixed
        // attribute as nil then fails the match, which ends the run.
        field.select(start, n + 1);
        if (!isSelectionThisStyle(field)) {
            break;
        }
        ++n;
    }
    length = n;
}

void TextAttributes::setEditFieldStyleReplace(styledTextField& field,
                                              const TextAttributes& oldStyle) const {
    selectionKeeper keeper(field);
    // Read once, since the loop changes only the style and not the number of characters.
    const qsizetype textLength = field.text().size();
    qsizetype from = 0;
    for (;;) {
        qsizetype start = 0;
        qsizetype length = 0;
        oldStyle.findStyle(field, start, length, from);
        if (start >= textLength) {
            return;
        }
        // The search goes on behind the run just found. A run has at least one character, so the
        // loop ends even when the new style still matches oldStyle; searching again from the run's
        // start could find it for ever.
        from = start + length;
        field.select(start, length);
        setEditFieldSelectionStyle(field);
    }
}

void TextAttributes::setEditFieldURLstyle(styledTextField& field, qsizetype offset,
                                          QList<qsizetype>& ranges) const {
    reportFailures(QStringLiteral("textAttributes:setEditURLstyle"), [&] {
        selectionKeeper keeper(field);
        const QString text = field.text();
        qsizetype position = 0;
        qsizetype length = 0;
        // findURL takes position as the place to search from and returns the find in position and
        // length. The length test stops the loop on an empty find, which would not move position
        // forward.
        while (stringUtilities::findURL(text, position, length) && length > 0) {
            field.select(offset + position, length);
            setEditFieldSelectionStyle(field);
            // Read back from the field, so ranges records where the selection really begins.
            const qsizetype selected = field.selectionStart();
            ranges.append(selected);
            // Each URL adds two numbers behind whatever ranges already holds: a selection starting
            // at 10 with length 5 adds 10 and 16.
            ranges.append(selected + length + 1);
            position += length;
        }
    });
}

} // namespace pax

#pragma once

#include "core/Serializable.h"
#include "core/Variant.h"
#include "settings/TextStyleTarget.h"
#include "settings/styledTextField.h"

#include <QList>
#include <QString>

#include <span>

namespace pax {

// A text style: font, size, colour, bold, italic and underline, each with a flag that says what
// applying does with it (see Flag). A plain value kept in the settings; its fields are edited
// directly. Applying it never changes the style itself, and the text-field operations leave the
// field's selection as it was.
class TextAttributes : public Serializable {
public:
    enum Flag : qint32 {
        Set = 0,       // set the target's attribute; when testing, it must be equal
        Unchanged = 1, // any value other than Set and Toggle acts so
        Toggle = 2,    // bold, italic, underline: the opposite of the target's; others: unchanged
    };

    // Geneva, 11 points, black, plain, every flag Set.
    TextAttributes() = default;
    // An empty font or a size of 0 keeps the new style's value.
    TextAttributes(const QString& font, qint32 size);
    // Goes through the (font, size) constructor, so an empty font or a zero size in other gives
    // Geneva or 11 in the copy; everything else is copied as it is.
    TextAttributes(const TextAttributes& other);
    TextAttributes& operator=(const TextAttributes& other) = default;

    QString type() const override { return QStringLiteral("TextAttributes"); }
    // Fourteen typed lines: font, size, red, green, blue, bold, italic, underlined, then the
    // flags of bold, font, italic, size, colour and underline.
    QString serialize() const override;
    // Reads those lines; a missing line keeps its field.
    bool unserialize(const QString& text) override;

    // Bold, italic and underline flags become value; font, size and colour only when it is not
    // Toggle.
    void setAllFlags(qint32 value);

    // Apply in the fixed order of each kind of target: a field (font, size, colour, underline,
    // bold, italic), a list box (the same without colour), a drawing context (colour last).
    void applyToField(TextStyleTarget& target) const;
    void applyToListBox(TextStyleTarget& target) const;
    void applyToGraphics(TextStyleTarget& target) const;
    // Every attribute whose flag is Set equals the target's (font names ignore letter case).
    bool matches(const TextStyleTarget& target) const;

    void setEditFieldStyle(styledTextField& field) const;
    virtual void setEditFieldSelectionStyle(styledTextField& field) const;
    bool isSelectionThisStyle(styledTextField& field) const;
    // The next run in this style at or after from. None: start is the text's length and length
    // is left as it was.
    void findStyle(styledTextField& field, qsizetype& start, qsizetype& length,
                   qsizetype from) const;
    // Gives every run in oldStyle this style.
    void setEditFieldStyleReplace(styledTextField& field, const TextAttributes& oldStyle) const;
    // Styles every address of the field's text, selecting at offset + its position, and appends
    // the selection's start s and s + length + 1 to ranges for each.
    void setEditFieldURLstyle(styledTextField& field, qsizetype offset,
                              QList<qsizetype>& ranges) const;

    qint32 size = 11;
    QString font = QStringLiteral("Geneva");
    Color theColor;
    bool italic = false;
    bool bold = false;
    bool underlined = false;
    qint32 boldFlags = Set;
    qint32 fontFlags = Set;
    qint32 italicFlags = Set;
    qint32 sizeFlags = Set;
    qint32 colorFlags = Set;
    qint32 underlinedFlags = Set;

private:
    qint32 flagOf(TextAttribute which) const;
    Variant valueOf(TextAttribute which) const;
    void apply(TextStyleTarget& target, std::span<const TextAttribute> order) const;
    bool attributeMatches(TextAttribute which, const Variant& targetValue) const;
    void unserializeFields(const QString& text);
};

} // namespace pax

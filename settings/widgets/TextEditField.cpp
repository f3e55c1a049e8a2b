/*
 * Presents a QTextEdit as a styled text field with two style targets, all three working on the
 * same control. WholeField reads and writes the document's default font and the palette's text
 * colour, and also formats the characters already present. Selection works on character formats,
 * falling back on those same defaults for whatever a format leaves unset. The conversion between
 * attributes and Qt fonts or formats is left to fontAttributes.
 */
#include "settings/widgets/TextEditField.h"

#include "settings/widgets/fontAttributes.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace pax {

namespace {

QColor textColor(const QTextEdit& edit) {
    return edit.palette().color(QPalette::Text);
}

} // namespace

TextEditField::TextEditField(QTextEdit& edit) : m_edit(edit), m_whole(edit), m_selection(edit) {}

QString TextEditField::text() const {
    return m_edit.toPlainText();
}

qsizetype TextEditField::selectionStart() const {
    return m_edit.textCursor().selectionStart();
}

qsizetype TextEditField::selectionLength() const {
    const QTextCursor cursor = m_edit.textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TextEditField::select(qsizetype start, qsizetype length) {
    // The start is clamped first because the room left for the length depends on it. In a text of
    // 10 characters, start 8 with length 5 selects the last 2; start 15 gives an empty selection
    // at 10.
    const qsizetype end = text().size();
    start = std::clamp<qsizetype>(start, 0, end);
    length = std::clamp<qsizetype>(length, 0, end - start);
    QTextCursor cursor(m_edit.document());
    cursor.setPosition(int(start));
    // KeepAnchor leaves the anchor at start while the position moves, which is what makes a
    // selection; a plain setPosition would only move the caret.
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    m_edit.setTextCursor(cursor);
}

Variant TextEditField::WholeField::attribute(TextAttribute which) const {
    return fontAttributes::get(m_edit.document()->defaultFont(), textColor(m_edit), which);
}

// The field's own style, which text typed later takes, and every character already in it.
void TextEditField::WholeField::setAttribute(TextAttribute which, const Variant& value) {
    QFont font = m_edit.document()->defaultFont();
    QColor color = textColor(m_edit);
    fontAttributes::set(font, color, which, value);
    m_edit.document()->setDefaultFont(font);
    if (which == TextAttribute::Color) {
        QPalette palette = m_edit.palette();
        palette.setColor(QPalette::Text, color);
        m_edit.setPalette(palette);
    }
    // Properties set on a character override the default font, so changing the default alone would
    // leave styled runs as they were. Merging touches only this attribute and keeps the others.
    // For a size below 1 the format is empty and nothing changes here either.
    QTextCursor all(m_edit.document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(fontAttributes::formatOf(which, value));
}

Variant TextEditField::Selection::attributeOf(const QTextCharFormat& format,
                                              TextAttribute which) const {
    // What the format sets wins; the document's default font fills in the rest.
    const QFont font = format.font().resolve(m_edit.document()->defaultFont());
    // Without the property, foreground() would give an empty brush, whose colour is not the one
    // the text is drawn in, hence the palette's text colour.
    const QColor color = format.hasProperty(QTextFormat::ForegroundBrush)
                             ? format.foreground().color()
                             : textColor(m_edit);
    return fontAttributes::get(font, color, which);
}

Variant TextEditField::Selection::attribute(TextAttribute which) const {
    const QTextCursor cursor = m_edit.textCursor();
    if (!cursor.hasSelection()) {
        return attributeOf(m_edit.currentCharFormat(), which);
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // Stays empty when the selection covers no fragment, for example only a paragraph break, so
    // the caller gets the same answer as for mixed styles.
    Variant shared;
    bool first = true;
    for (QTextBlock block = m_edit.document()->findBlock(start);
         block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The first and last blocks can hold fragments outside the selection. For a selection
            // from 5 to 8, a fragment covering 0 to 5 ends where it starts and is skipped, as is
            // one that begins at 8.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end) {
                continue;
            }
            const Variant value = attributeOf(fragment.charFormat(), which);
            if (!first && !(value == shared)) {
                return Variant(); // mixed
            }
            shared = value;
            first = false;
        }
    }
    return shared;
}

void TextEditField::Selection::setAttribute(TextAttribute which, const Variant& value) {
    const QTextCharFormat change = fontAttributes::formatOf(which, value);
    QTextCursor cursor = m_edit.textCursor();
    if (cursor.hasSelection()) {
        // textCursor() returns a copy, but the merge edits the document behind it, so the cursor
        // need not be set back.
        cursor.mergeCharFormat(change);
        return;
    }
    // Without a selection only the style of text typed next changes.
    QTextCharFormat current = m_edit.currentCharFormat();
    // Merging into the current format keeps the other attributes chosen for the next typed text.
    current.merge(change);
    m_edit.setCurrentCharFormat(current);
}

} // namespace pax

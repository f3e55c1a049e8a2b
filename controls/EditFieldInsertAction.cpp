/*
 * Replaces the recorded selection by text and takes it back, with further typing merged so that
 * one undo removes the whole run.
 */
#include "controls/EditFieldInsertAction.h"

namespace pax {

EditFieldInsertAction::EditFieldInsertAction(EditField& field, const QString& text)
    : EditFieldAction(field), m_text(text) {}

void EditFieldInsertAction::doAction() {
    // The recorded selection first, so that a redo works wherever the caret stands now.
    m_e->select(m_selStart, m_selLength);
    m_e->replaceSelection(m_text);
    m_e->refresh();
}

void EditFieldInsertAction::undoAction() {
    // The inserted text is found by its length: start 3 and "abc" select offsets 3 to 6.
    m_e->select(m_selStart, qint32(m_text.size()));
    m_e->replaceSelection(m_replacedText);
    m_e->select(m_selStart, qint32(m_replacedText.size()));
}

bool EditFieldInsertAction::canAppend(const EditField& field) const {
    return &field == m_e && field.selStart() == m_selStart + m_text.size() &&
           field.selLength() == 0;
}

// Call only after canAppend, since more goes in at the current caret.
void EditFieldInsertAction::append(const QString& more) {
    m_text += more;
    m_e->replaceSelection(more);
}

} // namespace pax

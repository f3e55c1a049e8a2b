#include "controls/EditFieldDeleteAction.h"

namespace pax {

EditFieldDeleteAction::EditFieldDeleteAction(EditField& field, qint32 charsDeleted)
    : EditFieldAction(field), m_charsDeleted(charsDeleted) {}

void EditFieldDeleteAction::doAction() {
    const qint32 n = m_charsDeleted;
    if (n > 0) {
        m_e->select(m_selStart - n, n);
    } else if (n < 0) {
        m_e->select(m_selStart, -n);
    } else {
        // A redo deletes the recorded selection, whatever the user selected since.
        m_e->select(m_selStart, m_selLength);
    }
    m_replacedText = m_e->selText();
    m_e->replaceSelection(QString());
}

void EditFieldDeleteAction::undoAction() {
    m_e->select(m_charsDeleted > 0 ? m_selStart - m_charsDeleted : m_selStart, 0);
    m_e->replaceSelection(m_replacedText);
    m_e->select(m_selStart, m_selLength);
}

bool EditFieldDeleteAction::canAppend(const EditField& field) const {
    // A merge into a forward or selection deletion would restore characters swapped or redo
    // only part of the deletion, so only a Backspace run grows.
    return m_charsDeleted > 0 && &field == m_e && field.selStart() == m_selStart - m_charsDeleted &&
           field.selLength() == 0;
}

void EditFieldDeleteAction::append() {
    const qint32 caret = m_e->selStart();
    m_e->select(caret - 1, 1);
    ++m_charsDeleted;
    m_replacedText = m_e->selText() + m_replacedText;
    m_e->replaceSelection(QString());
}

} // namespace pax

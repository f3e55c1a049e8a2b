/*
 * Captures the selection before any edit, since undoing needs its start and old text.
 */
#include "controls/EditFieldAction.h"

namespace pax {

EditFieldAction::EditFieldAction(EditField& field)
    : m_e(&field), m_selLength(field.selLength()), m_selStart(field.selStart()) {
    if (m_selLength != 0) {
        m_replacedText = field.selText();
    }
}

} // namespace pax

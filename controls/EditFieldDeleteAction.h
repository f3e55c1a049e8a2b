#pragma once

#include "controls/EditFieldAction.h"
#include "controls/undoableAction.h"

namespace pax {

// Characters deleted from the field. charsDeleted n > 0: the n characters before the recorded
// caret (Backspace); n < 0: the -n characters from it on (forward delete); 0: the selection.
class EditFieldDeleteAction : public EditFieldAction, public undoableAction {
public:
    EditFieldDeleteAction(EditField& field, qint32 charsDeleted);

    void doAction() override;
    void undoAction() override;
    // Only a Backspace run takes one more Backspace, and only with the caret where the run ended.
    bool canAppend(const EditField& field) const;
    // Deletes the character before the caret as part of this run.
    void append();

    qint32 charsDeleted() const { return m_charsDeleted; }

private:
    qint32 m_charsDeleted;
};

} // namespace pax

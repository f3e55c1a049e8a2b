#pragma once

#include "controls/EditFieldAction.h"
#include "controls/undoableAction.h"

namespace pax {

// Text typed or pasted in place of the field's selection; typing merges in through append.
class EditFieldInsertAction : public EditFieldAction, public undoableAction {
public:
    EditFieldInsertAction(EditField& field, const QString& text);

    void doAction() override;
    void undoAction() override;
    // The caret stands right after the text inserted so far in this same field.
    bool canAppend(const EditField& field) const;
    void append(const QString& more);

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace pax

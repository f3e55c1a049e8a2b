#pragma once

#include "settings/TextStyleTarget.h"

#include <QString>

namespace pax {

// A text field with styled runs, as the style operations see it. Positions and lengths count
// characters of text() from 0, as the selection does.
class styledTextField {
public:
    virtual ~styledTextField() = default;

    virtual QString text() const = 0;
    virtual qsizetype selectionStart() const = 0;
    virtual qsizetype selectionLength() const = 0;
    // Positions outside the text are brought into it.
    virtual void select(qsizetype start, qsizetype length) = 0;

    // The field's own style (what its whole text and new text take) and its current selection;
    // both stay valid as long as the field.
    virtual TextStyleTarget& wholeField() = 0;
    virtual TextStyleTarget& selection() = 0;
};

} // namespace pax

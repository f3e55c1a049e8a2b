#pragma once

namespace pax {

// One reversible edit: doing it again after an undo gives the same text and selection.
class undoableAction {
public:
    virtual ~undoableAction() = default;
    virtual void doAction() = 0;
    virtual void undoAction() = 0;
};

} // namespace pax

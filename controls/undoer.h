#pragma once

#include "controls/undoableAction.h"

#include <functional>
#include <memory>
#include <vector>

namespace pax {

// The undo and redo stacks of one edit field, without a depth limit. The undoer owns the actions
// on its stacks; actionInProgress() is set only while an action is done, undone or extended.
class undoer {
public:
    // Does the action and makes it the newest undoable edit; the redo stack is emptied.
    void newAction(std::shared_ptr<undoableAction> action);
    void redo();
    void undo();
    bool undoAvailable() const { return !m_undoQueue.empty(); }
    bool redoAvailable() const { return !m_redoQueue.empty(); }
    // The top of the undo stack, or null.
    undoableAction* getLastAction() const;
    void clear();
    undoableAction* actionInProgress() const { return m_actionInProgress; }
    // Extends the top action in place by merge, with actionInProgress set around it. The redo
    // stack is emptied: a redo after a merge would edit a text that has changed under it.
    void mergeIntoLast(const std::function<void(undoableAction&)>& merge);

private:
    using queue = std::vector<std::shared_ptr<undoableAction>>;
    // Pops the top of one stack, does or undoes it, and pushes it on the other.
    void moveTop(queue& from, queue& to, void (undoer::*fire)(undoableAction&));
    void fireAction(undoableAction& action);
    void fireUndoAction(undoableAction& action);

    // The tops are the last elements.
    queue m_redoQueue;
    queue m_undoQueue;
    undoableAction* m_actionInProgress = nullptr;
};

} // namespace pax

/*
 * Runs reversible edits and moves them between an undo and a redo stack. A new edit goes through
 * newAction(); undo() and redo() share moveTop(), which differs only in the stacks and the call it
 * is given. Each call into an action is wrapped in an inProgress object, so m_actionInProgress is
 * null again afterwards.
 */
#include "controls/undoer.h"

namespace pax {

namespace {

// Sets the action in progress for the length of one call, also when the call throws.
class inProgress {
public:
    inProgress(undoableAction*& slot, undoableAction& action) : m_slot(slot) { m_slot = &action; }
    ~inProgress() { m_slot = nullptr; }
    inProgress(const inProgress&) = delete;
    inProgress& operator=(const inProgress&) = delete;

private:
    undoableAction*& m_slot;
};

} // namespace

void undoer::newAction(std::shared_ptr<undoableAction> action) {
    // The action runs first: if it throws, both stacks stay as they were.
    fireAction(*action);
    m_redoQueue.clear();
    m_undoQueue.push_back(std::move(action));
}

void undoer::redo() {
    moveTop(m_redoQueue, m_undoQueue, &undoer::fireAction);
}

void undoer::undo() {
    moveTop(m_undoQueue, m_redoQueue, &undoer::fireUndoAction);
}

void undoer::moveTop(queue& from, queue& to, void (undoer::*fire)(undoableAction&)) {
    if (from.empty()) {
        return;
    }
    auto action = std::move(from.back());
    // During the call the action is on neither stack, and one that throws is dropped.
    from.pop_back();
    (this->*fire)(*action);
    to.push_back(std::move(action));
}

undoableAction* undoer::getLastAction() const {
    return m_undoQueue.empty() ? nullptr : m_undoQueue.back().get();
}

void undoer::clear() {
    m_redoQueue.clear();
    m_undoQueue.clear();
}

void undoer::mergeIntoLast(const std::function<void(undoableAction&)>& merge) {
    undoableAction* last = getLastAction();
    if (last == nullptr) {
        return;
    }
    {
        const inProgress scope(m_actionInProgress, *last);
        merge(*last);
    }
    m_redoQueue.clear();
}

void undoer::fireAction(undoableAction& action) {
    const inProgress scope(m_actionInProgress, action);
    action.doAction();
}

void undoer::fireUndoAction(undoableAction& action) {
    const inProgress scope(m_actionInProgress, action);
    action.undoAction();
}

} // namespace pax

#pragma once

#include <QString>

#include <functional>

namespace pax::processWideState {

// The few values a module keeps for the whole process (the type registry, the module values of the
// messaging layer, the envelopes' picture table) are made by the program's start-up. The module
// that makes one says here how to put it back as before, so that a test program can start every
// test from the state a fresh process has; the program itself never resets anything.

// Remembers reset under name until the process ends; a later call with the same name replaces
// it. reset must be callable again after it ran.
void registerReset(const QString& name, std::function<void()> reset);

// Runs every remembered reset in the order they were first registered, and the ones of this
// module: the type registry is emptied. Tests only.
void resetAll();

} // namespace pax::processWideState

#pragma once

#include "core/Timer.h"

#include <memory>

namespace pax {

// The receiver of a starter's deferred call.
class starterClient {
public:
    virtual ~starterClient() = default;
    virtual void starterGo() = 0;
};

// Defers one call: start(delay, receiver) calls the receiver's starterGo once, on the event loop,
// when the delay has passed. Starting it again while armed replaces the receiver and restarts the
// count, so only the receiver given last is called, once. The starter holds its receiver weakly:
// a receiver that is gone when the delay ends is not called, and a starter owned by its own
// receiver makes no cycle.
class starter : private Timer {
public:
    // An empty factory gives the event loop's timer.
    explicit starter(const timerDriverFactory& makeDriver = {});

    void start(int delayMilliseconds, std::weak_ptr<starterClient> receiver);
    bool isArmed() const { return mode() != ModeOff; }

private:
    void Event_Action() override;

    std::weak_ptr<starterClient> m_client;
};

} // namespace pax

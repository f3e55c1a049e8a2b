#pragma once

namespace pax {

// The receiver of the machine's sleep and wake.
class SleepHandler {
public:
    virtual ~SleepHandler() = default;
    // The machine has woken: restore the node's presence on the network.
    virtual void wakeFromSleep() = 0;
    // The machine is about to sleep.
    virtual void prepareForSleep() = 0;
};

} // namespace pax

#pragma once

namespace pax {

// What the roster's timers do with the node's listening side (the application's TQserver).
class listeningSideControl {
public:
    virtual ~listeningSideControl() = default;
    // Sends the UDP "bye" when UDP runs, then stops the listener, the UDP notifier and Bonjour.
    virtual void close() = 0;
    // Starts the listener, and the UDP notifier when UDP is on; never Bonjour.
    virtual void startListening() = 0;
};

} // namespace pax

#pragma once

#include "core/starter.h"

#include <QString>

#include <functional>

namespace pax {

class endpoint;

// A source of accepted connections that can be stopped and started again; a restarter given it
// starts it listening again.
class listener : public starterClient {
public:
    // Ends the connection of the endpoint when it may make room (its conversation has not got far);
    // true when it did.
    using MakeRoom = std::function<bool(endpoint& connection)>;

    virtual void stop() = 0;
    // Listens (again) on the current port.
    virtual void startListening() = 0;
    virtual bool isListening() const = 0;
    virtual QString getLocalIPaddress() const = 0;
    // The port of the next start.
    virtual void setPort(qint32 port) = 0;
    // One peer address holds at most maxPerAddress connections, and at most maxWaiting accepted
    // ones wait for a slot; when every slot is taken and another waits, makeRoom is asked to end
    // one.
    virtual void setSlotPolicy(qsizetype maxPerAddress, qsizetype maxWaiting,
                               MakeRoom makeRoom) = 0;
    // Whether the connection holds one of the slots kept for short messages, whose owner must
    // end it soon if it does not end by itself.
    virtual bool isShortLane(const endpoint& connection) const {
        Q_UNUSED(connection);
        return false;
    }
};

} // namespace pax

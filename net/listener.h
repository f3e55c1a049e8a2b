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
    // One peer address holds at most maxPerAddress connections; when every one is taken and
    // another waits, makeRoom is asked to end one.
    virtual void setSlotPolicy(qsizetype maxPerAddress, MakeRoom makeRoom) = 0;
};

} // namespace pax

#pragma once

#include <QHostAddress>

namespace pax {

class randomGetter;

// What the socket layer needs of the application. The application outlives every socket.
class TQnetContext {
public:
    virtual ~TQnetContext() = default;
    // The one random source of the program (endpoint labels).
    virtual randomGetter& myRandomGetter() = 0;
    // The address the node's sockets bind to, for listening and as the source of outgoing
    // connections; null for any IPv4 address of the machine.
    virtual QHostAddress bindAddress() const = 0;
};

} // namespace pax

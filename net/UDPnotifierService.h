#pragma once

namespace pax {

// The UDP socket of a node's "hello" and "bye" datagrams, as the listening side drives it. It is
// bound from its construction on the node port. It reports socket errors to its client from the
// event loop, never inside its construction, and may be dropped by the client in that call.
class UDPnotifierService {
public:
    virtual ~UDPnotifierService() = default;
    // Broadcasts the "hello" datagram on the node port.
    virtual void sendHello() = 0;
    // Broadcasts the "bye" datagram on the node port.
    virtual void sendGoodbye() = 0;
    // Closes the socket; nothing is reported after it.
    virtual void close() = 0;
};

} // namespace pax

#pragma once

namespace pax {

// A browser for the peers' Bonjour service.
class bonjourBrowser {
public:
    virtual ~bonjourBrowser() = default;
    // Whether the system's Bonjour service can be used.
    virtual bool Available() const = 0;
};

// The Bonjour handler as the listening side drives it: from its construction it registers the
// node's service and browses for peers.
class bonjourService {
public:
    virtual ~bonjourService() = default;
    // Null when browsing did not start.
    virtual bonjourBrowser* browser() const = 0;
    // Registers the node's service again with the current name, port and hello packet.
    virtual void registerService() = 0;
    // Drops the browser and the lookups and ends the registration.
    virtual void close() = 0;
};

} // namespace pax

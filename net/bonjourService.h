#pragma once

class QString;

namespace pax {

// A browser for the peers' Bonjour service.
class bonjourBrowser {
public:
    virtual ~bonjourBrowser() = default;
    // Asks for the services of the type in the domain ("" for the default ones); false when the
    // request was refused. Found and lost services are reported from the event loop.
    virtual bool browse(const QString& serviceType, const QString& domain) = 0;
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
    // Browses again with a new browser, which takes over only when its request is accepted.
    virtual void startBrowse() = 0;
    // Drops the browser and the lookups and ends the registration.
    virtual void close() = 0;
};

} // namespace pax

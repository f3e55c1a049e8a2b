#pragma once

#include "net/bonjourService.h"

#include <QString>

#include <memory>

namespace pax {

class bonjourLookup;

// What the browsers and lookups report to the Bonjour handler, on the event loop. The handler
// owns them and outlives them.
class bonjourEvents {
public:
    virtual ~bonjourEvents() = default;
    // A browser found a service (also one it found before).
    virtual void startLookup(const QString& name, const QString& serviceType,
                             const QString& domain) = 0;
    // A browser lost a service, or reported an error about one.
    virtual void setUnavailable(const QString& name) = 0;
    // A lookup resolved its service to an address.
    virtual void checkLookup(bonjourLookup& lookup) = 0;
};

// The announcement of the node's service.
class bonjourRegistrar {
public:
    virtual ~bonjourRegistrar() = default;
    // Announces the service (replacing an earlier announcement) with the hello packet as its text
    // record; false when the request was refused or the packet does not fit the record.
    virtual bool registerService(const QString& name, const QString& domain, qint32 port,
                                 const QString& packet) = 0;
    // Withdraws the announcement.
    virtual void Close() = 0;
};

// The resolution of one service to its address, port and text record. Finished at its first
// result; later results overwrite the earlier ones.
class bonjourLookup {
public:
    virtual ~bonjourLookup() = default;
    virtual bool Lookup(qint32 interfaceIndex, const QString& name, const QString& serviceType,
                        const QString& domain) = 0;
    virtual bool getDone() const = 0;
    virtual void setName(const QString& name) = 0;
    virtual QString getName() const = 0;
    virtual QString getLabel() const = 0;
    virtual QString getTheIP() const = 0; // dotted IPv4
    virtual qint32 getThePort() const = 0;
    virtual QString getTheTxtRecord() const = 0; // the hello packet text
};

// Makes the adapters of one Bonjour implementation (the daemon's, or a test's).
class bonjourAdapterFactory {
public:
    virtual ~bonjourAdapterFactory() = default;
    virtual std::unique_ptr<bonjourRegistrar> makeRegistrar() = 0;
    virtual std::shared_ptr<bonjourBrowser> makeBrowser(bonjourEvents& handler) = 0;
    virtual std::shared_ptr<bonjourLookup> makeLookup(bonjourEvents& handler) = 0;
};

} // namespace pax

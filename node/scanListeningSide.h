#pragma once

#include <QString>

namespace pax {

class bonjourService;
class TQserver;
class UDPnotifierService;

// What a network scan needs of the listening side: its local address and the discovery objects
// that are switched on.
class scanListeningSide {
public:
    virtual ~scanListeningSide() = default;
    // "" when there is none.
    virtual QString getLocalIPaddress() const = 0;
    // The Bonjour handler while Bonjour is on and the handler exists; null otherwise.
    virtual bonjourService* bonjourToBrowse() const = 0;
    // The UDP notifier while UDP is on and the notifier exists; null otherwise.
    virtual UDPnotifierService* notifierToHello() const = 0;
};

// The listening side of the node as a scan sees it; the server must outlive it.
class TQserverScanSide : public scanListeningSide {
public:
    explicit TQserverScanSide(const TQserver& server) : m_server(server) {}
    QString getLocalIPaddress() const override;
    bonjourService* bonjourToBrowse() const override;
    UDPnotifierService* notifierToHello() const override;

private:
    const TQserver& m_server;
};

} // namespace pax

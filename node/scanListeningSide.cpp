/*
 * Answers a scan's questions from the server, handing out a discovery object only while the
 * server's switch for it is on.
 */
#include "node/scanListeningSide.h"

#include "net/TQserver.h"

namespace pax {

QString TQserverScanSide::getLocalIPaddress() const {
    return m_server.getLocalIPaddress();
}

bonjourService* TQserverScanSide::bonjourToBrowse() const {
    return m_server.useBonjour() ? m_server.bonjourHandler() : nullptr;
}

UDPnotifierService* TQserverScanSide::notifierToHello() const {
    return m_server.useUDP() ? m_server.notifier() : nullptr;
}

} // namespace pax

/*
 * Picks the socket implementation that suits the address whenever an endpoint is asked for, and
 * hands the caller's client on to it.
 */
#include "net/TCPIPaddress.h"

#include "net/NX5endpoint.h"
#include "net/NX5plainEndpoint.h"

namespace pax {

TCPIPaddress::TCPIPaddress(QString address, qint32 port, TQnetContext& context)
    : m_address(std::move(address)), m_port(port), m_context(context) {}

std::shared_ptr<endpoint> TCPIPaddress::makeEndpoint(std::shared_ptr<endpointClient> client,
                                                     qint32 firstSize, qint32 secondSize) {
    Q_UNUSED(firstSize);
    Q_UNUSED(secondSize);
    if (NX5plainEndpoint::serves(m_address, m_context)) {
        // Storing the new endpoint lets go of this object's share in the one made before.
        m_e = NX5plainEndpoint::create(std::move(client), m_address, m_port, m_context);
    } else {
        m_e = NX5endpoint::create(std::move(client), m_address, m_port, m_context);
    }
    return m_e;
}

} // namespace pax

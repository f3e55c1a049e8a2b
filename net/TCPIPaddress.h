#pragma once

#include "net/TQaddress.h"

#include <memory>

namespace pax {

class TQnetContext;

// A peer's IP address (or host name) and TCP port. The context must outlive the address.
class TCPIPaddress : public TQaddress {
public:
    TCPIPaddress(QString address, qint32 port, TQnetContext& context);

    // A new, unopened endpoint for the address and port, kept as the last one made: a plain
    // socket's for an IPv4 address, the toolkit socket's for a host name. The sizes are ignored.
    std::shared_ptr<endpoint> makeEndpoint(std::shared_ptr<endpointClient> client, qint32 firstSize,
                                           qint32 secondSize) override;

    const QString& address() const { return m_address; }
    qint32 port() const { return m_port; }
    const std::shared_ptr<endpoint>& lastEndpoint() const { return m_e; }

private:
    QString m_address;
    qint32 m_port;
    TQnetContext& m_context;
    std::shared_ptr<endpoint> m_e;
};

} // namespace pax

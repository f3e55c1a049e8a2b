#pragma once

#include "net/TQaddress.h"

#include <memory>

namespace pax {

class NX5endpoint;
class TQnetContext;

// A peer's IP address (or host name) and TCP port. The context must outlive the address.
class TCPIPaddress : public TQaddress {
public:
    TCPIPaddress(QString address, qint32 port, TQnetContext& context);

    // A new, unopened endpoint for the address and port, kept as the last one made. The sizes
    // are ignored.
    std::shared_ptr<endpoint> makeEndpoint(std::shared_ptr<endpointClient> client, qint32 firstSize,
                                           qint32 secondSize) override;

    const QString& address() const { return m_address; }
    qint32 port() const { return m_port; }
    const std::shared_ptr<NX5endpoint>& lastEndpoint() const { return m_e; }

private:
    QString m_address;
    qint32 m_port;
    TQnetContext& m_context;
    std::shared_ptr<NX5endpoint> m_e;
};

} // namespace pax

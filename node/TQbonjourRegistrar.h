#pragma once

#include "node/bonjourAdapters.h"
#include "node/dnssdConnection.h"

namespace pax {

// The node's service at the Bonjour daemon, on all interfaces under the daemon's host name.
class TQbonjourRegistrar : public bonjourRegistrar {
public:
    TQbonjourRegistrar();
    ~TQbonjourRegistrar() override;

    // Withdraws an earlier registration first.
    bool registerService(const QString& name, const QString& domain, qint32 port,
                         const QString& packet) override;
    void Close() override;

private:
    dnssdRequest m_registration = noRequest();
};

} // namespace pax

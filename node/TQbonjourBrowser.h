#pragma once

#include "node/bonjourAdapters.h"
#include "node/dnssdConnection.h"

namespace pax {

// Browses the Bonjour daemon for a service type: a found service starts a lookup at the
// handler, any other event (a lost service, an error) makes its instance name unavailable.
class TQbonjourBrowser : public bonjourBrowser,
                         public std::enable_shared_from_this<TQbonjourBrowser> {
public:
    explicit TQbonjourBrowser(bonjourEvents& handler);

    // Whether the daemon answered the browse request.
    bool Available() const override { return m_browse != nullptr; }
    bool browse(const QString& serviceType, const QString& domain) override;
    void Event_ServiceBrowse(quint32 flags, const QString& name, const QString& serviceType,
                             const QString& domain);

private:
    bonjourEvents& m_myHandler;
    QString m_label; // never set
    dnssdRequest m_browse = noRequest();
};

} // namespace pax

/*
 * Starts a browse at the Bonjour daemon and turns each event it reports into a call on the
 * handler. The daemon's C callback casts its context back to the browser, and
 * Event_ServiceBrowse() reads the Add flag to choose between starting a lookup and marking the
 * name unavailable. A shared_ptr must own the browser before browse() runs, because the connection
 * reaches it through weak_from_this().
 */
#include "node/TQbonjourBrowser.h"

#include "node/peerInputGuard.h"

#include <dns_sd.h>

namespace pax {

namespace {

void DNSSD_API browsed(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType,
                       const char* name, const char* type, const char* domain, void* context) {
    static_cast<TQbonjourBrowser*>(context)->Event_ServiceBrowse(
        flags, QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain));
}

} // namespace

TQbonjourBrowser::TQbonjourBrowser(bonjourEvents& handler) : m_myHandler(handler) {}

bool TQbonjourBrowser::browse(const QString& serviceType, const QString& domain) {
    const QByteArray type = serviceType.toUtf8();
    const QByteArray utf8Domain = domain.toUtf8();
    DNSServiceRef ref = nullptr;
    if (DNSServiceBrowse(&ref, 0, 0, type.constData(),
                         domain.isEmpty() ? nullptr : utf8Domain.constData(), browsed,
                         this) != kDNSServiceErr_NoError) {
        return false;
    }
    // Captured weakly because the browser owns this connection: a shared pointer held here would
    // keep both alive for ever.
    m_browse = dnssdConnection::make(ref, [weak = weak_from_this()] { return weak.lock(); });
    return true;
}

void TQbonjourBrowser::Event_ServiceBrowse(quint32 flags, const QString& name,
                                           const QString& serviceType, const QString& domain) {
    guardPeerInput(QStringLiteral("TQBonjourBrowser.serviceBrowse"), [&] {
        if (flags & kDNSServiceFlagsAdd) {
            m_myHandler.startLookup(name, serviceType, domain);
        } else {
            m_myHandler.setUnavailable(name);
        }
    });
}

} // namespace pax

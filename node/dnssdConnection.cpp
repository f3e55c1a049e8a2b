/*
 * Ties one daemon request to the event loop: the notifier calls readReplies, which has the dns_sd
 * library run the request's callback. The handle from make has retire as its deleter, so dropping
 * it stops the notifier and leaves destruction to the event loop.
 */
#include "node/dnssdConnection.h"

#include <dns_sd.h>

namespace pax {

dnssdRequest dnssdConnection::make(DNSServiceRef ref, KeepAlive keepAlive) {
    return dnssdRequest(new dnssdConnection(ref, std::move(keepAlive)), &dnssdConnection::retire);
}

dnssdConnection::dnssdConnection(DNSServiceRef ref, KeepAlive keepAlive)
    : m_ref(ref), m_keepAlive(std::move(keepAlive)) {
    const int fd = DNSServiceRefSockFD(m_ref);
    // Without a valid descriptor there is no notifier, and no replies are read.
    if (fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &dnssdConnection::readReplies);
    }
}

dnssdConnection::~dnssdConnection() {
    m_notifier.reset(); // before the socket it watches is closed
    DNSServiceRefDeallocate(m_ref);
}

void dnssdConnection::readReplies() {
    std::shared_ptr<void> owner;
    if (m_keepAlive && !(owner = m_keepAlive())) {
        return;
    }
    // A daemon that went away leaves the socket readable for ever.
    if (DNSServiceProcessResult(m_ref) != kDNSServiceErr_NoError && m_notifier) {
        m_notifier->setEnabled(false);
    }
}

void dnssdConnection::retire(dnssdConnection* connection) {
    if (!connection) {
        return;
    }
    if (connection->m_notifier) {
        connection->m_notifier->setEnabled(false);
    }
    // readReplies may be further up the stack and uses m_notifier after the callback, so the
    // object must outlive this call.
    connection->deleteLater();
}

} // namespace pax

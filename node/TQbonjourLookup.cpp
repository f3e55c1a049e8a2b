/*
 * Takes one found service through two daemon requests, first to its host, port and text record,
 * then to the host's address. Event_ServiceLookup() stores the first result and starts the address
 * query; an answer, an error or the timeout then ends in hostResolved(), which marks the lookup
 * done and calls the handler only for a non-empty address. A shared_ptr must own the object before
 * Lookup() is called, because the connections and the timeout handler obtain shared ownership from
 * it.
 */
#include "node/TQbonjourLookup.h"

#include "node/bonjourTxtRecord.h"
#include "node/peerInputGuard.h"

#include <QtEndian>

#include <dns_sd.h>

namespace pax {

namespace {

void DNSSD_API resolved(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex,
                        DNSServiceErrorType error, const char*, const char* host, uint16_t port,
                        uint16_t txtLength, const unsigned char* txtRecord, void* context) {
    auto* const lookup = static_cast<TQbonjourLookup*>(context);
    // A failed resolve also goes through hostResolved(), so that the lookup counts as done and the
    // next sweep removes it.
    if (error != kDNSServiceErr_NoError || !host) {
        lookup->hostResolved(QString());
        return;
    }
    // The port arrives in network byte order: the bytes 1F 90 are read as 8080. Without a text
    // record the length is taken as 0.
    lookup->Event_ServiceLookup(
        interfaceIndex, host, qFromBigEndian(port),
        QByteArray(reinterpret_cast<const char*>(txtRecord), txtRecord ? txtLength : 0));
}

void DNSSD_API answered(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error,
                        const char*, uint16_t type, uint16_t, uint16_t length, const void* data,
                        uint32_t, void* context) {
    // An error passes this test even without the Add flag, so that it ends the lookup below with
    // an empty address.
    if (error == kDNSServiceErr_NoError && !(flags & kDNSServiceFlagsAdd)) {
        return; // an address that expired, not an answer
    }
    const bool isAddress = error == kDNSServiceErr_NoError && type == kDNSServiceType_A && data;
    static_cast<TQbonjourLookup*>(context)->hostResolved(
        isAddress ? bonjourTxtRecord::dottedIPv4(
                        QByteArray(static_cast<const char*>(data), qsizetype(length)))
                  : QString());
}

} // namespace

TQbonjourLookup::TQbonjourLookup(bonjourEvents& handler) : m_myHandler(handler) {
    m_queryTimeout.setSingleShot(true);
    connect(&m_queryTimeout, &QTimer::timeout, this, [this] {
        const auto keep = shared_from_this(); // the handler may drop us in its examination
        hostResolved(QString());
    });
}

bool TQbonjourLookup::Lookup(qint32 interfaceIndex, const QString& name, const QString& serviceType,
                             const QString& domain) {
    const QByteArray utf8Name = name.toUtf8();
    const QByteArray type = serviceType.toUtf8();
    const QByteArray utf8Domain = domain.toUtf8();
    DNSServiceRef ref = nullptr;
    if (DNSServiceResolve(&ref, 0, quint32(interfaceIndex), utf8Name.constData(), type.constData(),
                          utf8Domain.constData(), resolved, this) != kDNSServiceErr_NoError) {
        return false;
    }
    m_resolve = dnssdConnection::make(ref, [weak = weak_from_this()] { return weak.lock(); });
    return true;
}

void TQbonjourLookup::Event_ServiceLookup(quint32 interfaceIndex, const char* host, quint16 port,
                                          const QByteArray& txtRecord) {
    guardPeerInput(QStringLiteral("TQBonjourLookup.serviceLookup"), [&] {
        // Stored before the query starts, since checkLookup() reads both the record and the port
        // once the address is there.
        m_theTxtRecord = bonjourTxtRecord::decode(txtRecord);
        m_thePort = port;
        queryAddress(interfaceIndex, host);
    });
}

void TQbonjourLookup::queryAddress(quint32 interfaceIndex, const char* host) {
    m_addressQuery.reset(); // a later result replaces the query of the earlier one
    DNSServiceRef ref = nullptr;
    if (DNSServiceQueryRecord(&ref, 0, interfaceIndex, host, kDNSServiceType_A, kDNSServiceClass_IN,
                              answered, this) != kDNSServiceErr_NoError) {
        hostResolved(QString());
        return;
    }
    m_addressQuery = dnssdConnection::make(ref, [weak = weak_from_this()] { return weak.lock(); });
    // Covers the address query alone. The resolve before it has no timeout of its own and is
    // bounded by the handler's periodic clearing.
    m_queryTimeout.start(resolveTimeout);
}

void TQbonjourLookup::hostResolved(const QString& address) {
    guardPeerInput(QStringLiteral("TQBonjourLookup.serviceLookup"), [&] {
        m_queryTimeout.stop();
        m_addressQuery.reset(); // the first answer is the one we take
        m_theIP = address;
        // Set for a failure as well as for an address, and before the handler is called, so
        // whatever the handler sees is a finished lookup.
        m_done = true;
        if (!m_theIP.isEmpty()) {
            m_myHandler.checkLookup(*this);
        }
    });
}

} // namespace pax

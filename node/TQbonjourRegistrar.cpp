/*
 * Publishes the node's service at the Bonjour daemon, with the hello packet as its text record.
 * The registration is held in m_registration: registerService() replaces it, while Close() and the
 * destructor drop it.
 */
#include "node/TQbonjourRegistrar.h"

#include "node/TQbonjourHandler.h"
#include "node/bonjourTxtRecord.h"
#include "node/dnssdConnection.h"

#include <QtEndian>

#include <dns_sd.h>

namespace pax {

namespace {

// Name conflicts are the daemon's to settle; peers then see a name that differs from the packet.
void DNSSD_API registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType, const char*,
                          const char*, const char*, void*) {}

} // namespace

TQbonjourRegistrar::TQbonjourRegistrar() = default;

TQbonjourRegistrar::~TQbonjourRegistrar() {
    Close();
}

bool TQbonjourRegistrar::registerService(const QString& name, const QString& domain, qint32 port,
                                         const QString& packet) {
    // Comes before the encoding, so a packet that cannot be encoded leaves the node unannounced
    // instead of announced with its old packet.
    Close();
    const auto record = bonjourTxtRecord::encode(packet);
    if (!record) {
        return false;
    }
    const QByteArray utf8Name = name.toUtf8();
    const QByteArray type = TQbonjourHandler::kBonjourServiceType.toUtf8();
    const QByteArray utf8Domain = domain.toUtf8();
    DNSServiceRef ref = nullptr;
    // The daemon expects the port in network byte order: 8080 is handed over as the bytes 1F 90.
    // An empty domain becomes null, which selects the default domains.
    const DNSServiceErrorType error = DNSServiceRegister(
        &ref, 0, 0, utf8Name.constData(), type.constData(),
        domain.isEmpty() ? nullptr : utf8Domain.constData(), nullptr, qToBigEndian(quint16(port)),
        quint16(record->size()), record->constData(), registered, nullptr);
    if (error != kDNSServiceErr_NoError) {
        return false;
    }
    m_registration = dnssdConnection::make(ref, {}); // its callback reaches nothing of ours
    return true;
}

void TQbonjourRegistrar::Close() {
    m_registration.reset();
}

} // namespace pax

#include "core/reportFailures.h"
#include "messenger/TQmessenger.h"
#include "messenger/TQmessengerClient.h"
#include "node/TQnetworkScanner.h"
#include "node/scanListeningSide.h"
#include "node/scanStepTimer.h"
#include "settings/VKnetworking.h"

namespace pax {

namespace {

// Scans with no listening side: no Bonjour, no UDP and no local address.
class noListeningSide : public scanListeningSide {
public:
    QString getLocalIPaddress() const override { return QString(); }
    bonjourService* bonjourToBrowse() const override { return nullptr; }
    UDPnotifierService* notifierToHello() const override { return nullptr; }
};

struct ScanSettings {
    std::optional<Dictionary> addresses;
    qint32 timeout = 2;
    qint32 maxConnections = 50;
};

// Read at every request, so a change applies to the next scan.
ScanSettings scanSettings(VKnetworking* networking) {
    ScanSettings settings;
    if (!networking) {
        return settings;
    }
    if (networking->get(QStringLiteral("IPscanningActive")).toBoolean()) {
        settings.addresses = networking->getScanningRangesIPlist();
    }
    settings.timeout = networking->get(QStringLiteral("IPscanningTimeout")).toInteger();
    settings.maxConnections =
        networking->get(QStringLiteral("IPscanningMaxConnections")).toInteger();
    return settings;
}

} // namespace

void TQmessenger::scanNetwork() {
    reportFailures(QStringLiteral("TQm.scanNetwork"), [&] {
        if (m_scanner) {
            return;
        }
        if (m_client) {
            m_client->TQmessengerClientNetworkScanStarting();
        }
        static const noListeningSide nobody;
        const scanListeningSide& side =
            m_scanSources.listeningSide ? *m_scanSources.listeningSide : nobody;
        ScanSettings settings = scanSettings(m_scanSources.networking);
        auto made = TQnetworkScanner::create(
            m_node, side, this, std::move(settings.addresses), settings.timeout,
            settings.maxConnections, m_scanSources.makeTimer ? m_scanSources.makeTimer() : nullptr);
        // A pass with nothing to do has ended inside its creation.
        if (!made->isFinished()) {
            m_scanner = std::move(made);
        }
    });
}

void TQmessenger::TQnetworkScannerFinished() {
    reportFailures(QStringLiteral("TQmTQnetworkScannerFininshed"), [&] {
        m_scanner.reset(); // the scanner keeps itself alive until its call returns
        if (m_client) {
            m_client->TQmessengerClientNetworkScanFinished();
        }
    });
}

void TQmessenger::TQnetworkScannerScanning() {}

} // namespace pax

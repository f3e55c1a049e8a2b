/*
 * Announces the node on the local network and feeds the peers it finds into the node's directory.
 * The constructor registers the service, starts the browse and starts the clean-up timer; from
 * then on events drive it. A found service gets a lookup in startLookup(), the lookup calls
 * checkLookup() once it has an address, and a packet that passes the checks goes on to
 * acceptPeer(). The handler keeps the lookups in m_lookup until a sweep, the timer or close()
 * drops them.
 */
#include "node/TQbonjourHandler.h"

#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "net/TQstuff.h"
#include "net/helloPacket.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/bonjourTxtRecord.h"
#include "node/discoverySighting.h"
#include "node/peerInputGuard.h"

namespace pax {

namespace {
const QString kSource = QStringLiteral("TQbonjour");
}

TimerClearLookups::TimerClearLookups(TQbonjourHandler& handler, int period) : m_myHandler(handler) {
    connect(&m_timer, &QTimer::timeout, this, &TimerClearLookups::Event_Action);
    m_timer.start(period);
}

// Drops unfinished lookups too, so a resolve the daemon never answers stays in the list for about
// one period at most.
void TimerClearLookups::Event_Action() {
    m_myHandler.clearLookups(true);
}

TQbonjourHandler::TQbonjourHandler(TQnode& node, bonjourAdapterFactory& adapters, int clearPeriod)
    : m_sender(node), m_adapters(adapters) {
    reportFailures(QStringLiteral("TQBonjourHandler.constructor"), [&] {
        // Has to come before registerService(), which counts a missing registrar as a failed
        // registration.
        m_registrar = m_adapters.makeRegistrar();
        registerService();
        startBrowse();
        m_myTimerClearLookups = std::make_unique<TimerClearLookups>(*this, clearPeriod);
    });
}

TQbonjourHandler::~TQbonjourHandler() = default;

void TQbonjourHandler::registerService() {
    reportFailures(QStringLiteral("TQBonjourHandler.start"), [this] {
        const helloPacket packet(m_sender);
        // The limit is compared with UTF-8 bytes, not characters: ten letters "é" count as 20.
        const qsizetype bytes = packet.packet().toUtf8().size();
        if (bytes > bonjourTxtRecord::maxPacketBytes) {
            // A cut packet would be refused by every peer.
            TQNlog(3, kSource,
                   QStringLiteral("hello packet too long to register: ") +
                       stringUtilities::integerToString(bytes) + QStringLiteral(" bytes"));
            m_registered = false;
            return;
        }
        m_registered =
            m_registrar && m_registrar->registerService(m_sender.myname(), m_domain,
                                                        m_sender.port(), packet.packet());
    });
}

void TQbonjourHandler::startBrowse() {
    reportFailures(QStringLiteral("TQBonjourHandler.startBrowse.public"),
                   [this] { startBrowse(kBonjourServiceType, m_domain); });
}

void TQbonjourHandler::startBrowse(const QString& serviceType, const QString& domain) {
    Q_UNUSED(domain); // browsing covers the daemon's default domains
    reportFailures(QStringLiteral("TQBonjourHandler.startBrowse.private"), [&] {
        auto made = m_adapters.makeBrowser(*this);
        // The new browser takes the old one's place only after its browse has started, so a failed
        // restart leaves the earlier browser in use.
        if (made && made->browse(serviceType, QString())) {
            m_browser = std::move(made);
            return;
        }
        TQNlog(3, kSource, QStringLiteral("Failed to init browser for ") + serviceType);
    });
}

void TQbonjourHandler::startLookup(const QString& name, const QString& serviceType,
                                   const QString& domain) {
    guardPeerInput(QStringLiteral("TQBonjourHandler.startLookup"), [&] {
        // Finished lookups are swept here, when the next one starts. checkLookup() does not erase
        // its lookup, since it is called from inside that very object.
        clearLookups(false);
        auto made = m_adapters.makeLookup(*this);
        if (!made || !made->Lookup(0, name, serviceType, domain)) {
            return;
        }
        // checkLookup() compares this name with the one in the packet, so it must be set before
        // the answer is handled.
        made->setName(name);
        m_lookup.push_back(std::move(made));
    });
}

void TQbonjourHandler::clearLookups(bool all) {
    reportFailures(QStringLiteral("TQBonjourHandler.clearLookups"), [&] {
        if (all) {
            m_lookup.clear();
        }
        std::erase_if(m_lookup, [](const auto& lookup) { return lookup->getDone(); });
    });
}

void TQbonjourHandler::checkLookup(bonjourLookup& lookup) {
    guardPeerInput(QStringLiteral("TQBonjourHandler.checkLookup"), [&] {
        const helloPacket packet(lookup.getTheTxtRecord());
        const QString address = lookup.getTheIP();
        if (!packet.isValid()) {
            TQNlog(6, kSource, QStringLiteral("invalid packet from ") + address);
            return;
        }
        // The announced name must be the packet's own. If the daemon settled a conflict by
        // announcing "Anna" as "Anna (2)", the packet still says "Anna" and the peer is refused
        // here. Both texts come from the network, hence the escaping for the log.
        if (!textEquals(lookup.getName(), packet.name())) {
            TQNlog(3, kSource,
                   QStringLiteral("name mismatch: ") +
                       stringUtilities::escapeForLog(lookup.getName()) + QStringLiteral(" and ") +
                       stringUtilities::escapeForLog(packet.name()) + QStringLiteral(" from: ") +
                       address);
            return;
        }
        if (lookup.getThePort() != m_sender.port()) {
            return; // only peers on our own port
        }
        acceptPeer(packet, address);
    });
}

void TQbonjourHandler::acceptPeer(const helloPacket& packet, const QString& address) {
    TQdestinationList* directory = m_sender.destinationList();
    // The own service, or a peer posing as the local user: the own entry is the node's own.
    if (!directory || textEquals(packet.name(), m_sender.myname())) {
        return;
    }
    // When this holds, the directory entry stays as it is and the sighting leads only to a ping to
    // the new address.
    if (discoverySighting::isHeldElsewhere(*directory, packet.name(), address, true)) {
        m_sender.sendDiscoveryPing(address);
        return;
    }
    // addTCPIP() changes the record in memory and notes that it is unsaved; the save() after it
    // writes the file.
    directory->addTCPIP(packet, address, true);
    directory->save();
}

void TQbonjourHandler::setUnavailable(const QString& name) {
    guardPeerInput(QStringLiteral("TQBonjourHandler.setUnavailable"), [&] {
        // The browse event brings only the instance name, which serves directly as the user's name
        // in the directory.
        if (TQdestinationList* directory = m_sender.destinationList()) {
            directory->setUnavailable(name);
        }
    });
}

void TQbonjourHandler::close() {
    reportFailures(QStringLiteral("TQBonjourHandler.close"), [this] {
        // The browser goes first, so that it starts no further lookup once the list is cleared.
        // The registrar object itself stays, and registerService() can use it again.
        m_browser.reset();
        m_lookup.clear();
        if (m_registrar) {
            m_registrar->Close();
        }
    });
}

} // namespace pax

#include "node/discoveryPings.h"

#include "net/TQsendConn.h"

#include <algorithm>

namespace pax {

bool discoveryPings::isOver(const Ping& ping, qint64 now) {
    const auto connection = ping.connection.lock();
    const bool inFlight = connection && connection->isQueued();
    return !inFlight && now - ping.at >= intervalTicks;
}

bool discoveryPings::mayPing(const QString& address, qint64 now) {
    if (const auto known = m_pings.constFind(address); known != m_pings.cend()) {
        return isOver(*known, now);
    }
    if (m_pings.size() >= m_forgetAt) {
        forgetLapsed(now);
    }
    return m_pings.size() < maxAddresses;
}

void discoveryPings::pinged(const QString& address, std::weak_ptr<TQsendConn> connection,
                            qint64 now) {
    m_pings.insert(address, Ping{std::move(connection), now});
}

// Swept only when the table has doubled since the last sweep, so a flood of addresses costs
// each announcement a constant share.
void discoveryPings::forgetLapsed(qint64 now) {
    m_pings.removeIf([now](const auto& entry) { return isOver(entry.value(), now); });
    m_forgetAt = std::clamp<qsizetype>(2 * m_pings.size(), 256, maxAddresses);
}

} // namespace pax

#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace pax {

class TQsendConn;

// The pings a node sends because a peer announced itself (a UDP "hello", a Bonjour service at a
// new address). Anyone can forge announcements, so one address has at most one such ping in
// flight and gets the next only intervalTicks after the last began; at most maxAddresses
// addresses are kept track of, and beyond them nobody new is pinged until old entries lapse.
class discoveryPings {
public:
    static constexpr qint64 intervalTicks = 300; // 5 s
    static constexpr qsizetype maxAddresses = 4096;

    // Whether address may be pinged now (ticks: the node's clock).
    bool mayPing(const QString& address, qint64 now);
    // Notes the ping just sent to address.
    void pinged(const QString& address, std::weak_ptr<TQsendConn> connection, qint64 now);
    qsizetype tracked() const { return m_pings.size(); }

private:
    struct Ping {
        std::weak_ptr<TQsendConn> connection;
        qint64 at = 0;
    };
    static bool isOver(const Ping& ping, qint64 now);
    void forgetLapsed(qint64 now);

    QHash<QString, Ping> m_pings;
    qsizetype m_forgetAt = 256; // the next size at which lapsed entries are swept
};

} // namespace pax

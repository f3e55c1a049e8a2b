#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace pax {

// Users this node holds unavailable (a delivery to them failed, say) whom peers still list as
// available. Such a user is pinged again: at once when first listed, then after waits that start
// at firstWait seconds and double up to maxWait, for as long as a peer listed him available
// within the last seenAliveFor seconds. His accepted ping reply brings him back on-line, with the
// mail waiting for him. Keyed by name, letter case ignored; times are UTC seconds; at most
// maxUsers users are followed at once.
class TQrevivalPings {
public:
    static constexpr qint64 firstWait = 2;
    static constexpr qint64 maxWait = 600;
    static constexpr qint64 seenAliveFor = 900;
    static constexpr qsizetype maxUsers = 4096;

    // A peer listed the user available; address is where to ping him. Whether to ping now.
    bool listedAvailable(const QString& name, const QString& address, qint64 now);
    // The (name, address) pairs to ping now; each is given its next wait, and users no peer
    // listed lately are forgotten.
    QList<std::pair<QString, QString>> due(qint64 now);
    // The user is on-line again (or gone for good): he is followed no longer.
    void forget(const QString& name);
    // Whether a peer listed the user available lately.
    bool isSeenAlive(const QString& name, qint64 now) const;
    bool isEmpty() const { return m_users.isEmpty(); }

private:
    struct User {
        QString name;
        QString address;
        qint64 listedAt = 0;
        qint64 nextPing = 0;
        qint64 wait = 0;
    };

    QHash<QString, User> m_users;
};

} // namespace pax

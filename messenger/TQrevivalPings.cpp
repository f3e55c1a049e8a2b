/*
 * Tracks users lately listed as available and tells the caller whom to ping and when. A listing
 * adds or renews a user; due hands out those whose turn has come and drops those whose last
 * listing is older than seenAliveFor.
 */
#include "messenger/TQrevivalPings.h"

#include "core/TextCompare.h"

#include <algorithm>

namespace pax {

// True only when the user is newly added. A known one is renewed even when the table is full, and
// an empty address leaves the stored one in place.
bool TQrevivalPings::listedAvailable(const QString& name, const QString& address, qint64 now) {
    const QString key = foldedKey(name);
    const auto found = m_users.find(key);
    if (found != m_users.end()) {
        found->listedAt = now;
        if (!address.isEmpty()) {
            found->address = address;
        }
        return false;
    }
    if (address.isEmpty() || m_users.size() >= maxUsers) {
        return false;
    }
    m_users.insert(key, User{name, address, now, now + firstWait, firstWait});
    return true;
}

QList<std::pair<QString, QString>> TQrevivalPings::due(qint64 now) {
    QList<std::pair<QString, QString>> found;
    for (auto user = m_users.begin(); user != m_users.end();) {
        if (now - user->listedAt > seenAliveFor) {
            // erase returns the next user, so this path must skip the increment below.
            user = m_users.erase(user);
            continue;
        }
        if (now >= user->nextPing) {
            found.append({user->name, user->address});
            // Doubled before use: the first ping comes firstWait after the listing, the second
            // twice that later, up to maxWait.
            user->wait = std::min(user->wait * 2, maxWait);
            user->nextPing = now + user->wait;
        }
        ++user;
    }
    return found;
}

void TQrevivalPings::forget(const QString& name) {
    m_users.remove(foldedKey(name));
}

bool TQrevivalPings::isSeenAlive(const QString& name, qint64 now) const {
    const auto found = m_users.constFind(foldedKey(name));
    // The age is tested again because an outdated user stays in the table until due runs.
    return found != m_users.constEnd() && now - found->listedAt <= seenAliveFor;
}

} // namespace pax

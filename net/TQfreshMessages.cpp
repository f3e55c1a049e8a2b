/*
 * Decides whether a message is new by its date and by a key built from its identity. m_seen
 * answers the lookup and m_order tells which key to drop first, so both must gain and lose the
 * same keys.
 */
#include "net/TQfreshMessages.h"

#include "core/TextCompare.h"
#include "core/dateUtilities.h"

namespace pax {

bool TQfreshMessages::takeIfFresh(const QString& author, const QString& type, const QString& id,
                                  const QString& date, qint64 now) {
    const std::optional<qint64> seconds = dateUtilities::secondsFromDigits(date);
    // Both ends count as fresh: with now at 1000, dates from 700 to 1300 pass.
    if (!seconds || *seconds > now + maxSkewSeconds || *seconds < now - maxSkewSeconds) {
        return false;
    }
    forgetStale(now);
    QString key = foldedKey(author) + u'\n' + foldedKey(type) + u'\n' + id + u'\n' +
                  QString::number(*seconds);
    if (m_seen.contains(key)) {
        return false;
    }
    if (m_seen.size() >= maxRemembered) {
        m_seen.remove(m_order.front().key);
        m_order.pop_front();
    }
    // The hash copies the key first, because the next line moves it away.
    m_seen.insert(key, *seconds);
    m_order.push_back(Seen{std::move(key), *seconds});
    return true;
}

// A message dated before the window can never pass again, so it need not be remembered.
void TQfreshMessages::forgetStale(qint64 now) {
    while (!m_order.empty() && m_order.front().date < now - maxSkewSeconds) {
        m_seen.remove(m_order.front().key);
        m_order.pop_front();
    }
}

} // namespace pax

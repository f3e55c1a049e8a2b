#pragma once

#include <QHash>
#include <QString>

#include <deque>

namespace pax {

// Which received messages are fresh: dated within maxSkewSeconds of now, and with an author, type,
// id and date not seen before (a node's own messages, pings among them, have no id). Only a fresh
// message may move its sender's address, so a message captured on the way and sent again from
// elsewhere moves nobody. Remembers at most maxRemembered messages, each only as long as its date
// could still pass as fresh.
class TQfreshMessages {
public:
    static constexpr qint64 maxSkewSeconds = 300;
    static constexpr qsizetype maxRemembered = 8192;

    // Whether the message is fresh; a fresh one is remembered, so its next arrival is not. A date
    // that is not decimal digits is never fresh. Names compare without letter case.
    bool takeIfFresh(const QString& author, const QString& type, const QString& id,
                     const QString& date, qint64 now);

    qsizetype remembered() const { return m_seen.size(); }

private:
    struct Seen {
        QString key;
        qint64 date;
    };
    void forgetStale(qint64 now);

    QHash<QString, qint64> m_seen; // key -> date
    std::deque<Seen> m_order;      // in the order they were seen
};

} // namespace pax

#pragma once

#include <QHash>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>

namespace pax {

class TQmessage;

// The messages received lately, by author ("orig", else "from"), id and date, with what this
// node did with each: delivered it here (stored it, or handled it as control mail) and passed it
// on to whom. A copy that comes again (a sender whose reply was lost, a replayed capture, the
// same message now asking to be relayed) is judged against the role it comes for. Holds at most
// capacity messages, forgetting the oldest first.
class TQreceiptMemory {
public:
    static constexpr qsizetype capacity = 4096;

    // The identity of a message as its author made it; letter case of author and id ignored.
    static QString keyOf(const TQmessage& message);

    bool knows(const QString& key) const { return m_entries.contains(key); }
    bool wasDelivered(const QString& key) const;
    void rememberDelivered(const QString& key);
    // The names, in their order, that the message has not been passed on to yet.
    QStringList notPassedOnTo(const QString& key, const QStringList& names) const;
    void rememberPassedOn(const QString& key, const QStringList& names);

private:
    struct Roles {
        bool delivered = false;
        QSet<QString> passedOn; // folded names
    };
    Roles& rolesOf(const QString& key);

    QHash<QString, Roles> m_entries;
    QQueue<QString> m_order;
};

} // namespace pax

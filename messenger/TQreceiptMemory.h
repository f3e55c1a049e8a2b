#pragma once

#include <QHash>
#include <QQueue>
#include <QString>

namespace pax {

class TQmessage;

// The messages received lately, by author ("orig", else "from"), id and date: a copy that comes
// again (a sender whose reply was lost, a replayed capture) is known. Holds at most capacity
// entries, forgetting the oldest first.
class TQreceiptMemory {
public:
    static constexpr qsizetype capacity = 4096;

    // The identity of a message as its author made it; letter case of author and id ignored.
    static QString keyOf(const TQmessage& message);

    bool contains(const QString& key) const { return m_keys.contains(key); }
    void remember(const QString& key);

private:
    QHash<QString, bool> m_keys;
    QQueue<QString> m_order;
};

} // namespace pax

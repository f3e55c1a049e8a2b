#include "messenger/TQreceiptMemory.h"

#include "core/TextCompare.h"
#include "net/TQmessage.h"

namespace pax {

QString TQreceiptMemory::keyOf(const TQmessage& message) {
    QString author = message.get(QStringLiteral("orig")).toText();
    if (author.isEmpty()) {
        author = message.get(QStringLiteral("from")).toText();
    }
    // NUL separates: no name or id that is kept holds it.
    return foldedKey(author) + QChar(0) + foldedKey(message.get(QStringLiteral("id")).toText()) +
           QChar(0) + message.get(QStringLiteral("date")).toText();
}

void TQreceiptMemory::remember(const QString& key) {
    if (m_keys.contains(key)) {
        return;
    }
    if (m_order.size() >= capacity) {
        m_keys.remove(m_order.dequeue());
    }
    m_keys.insert(key, true);
    m_order.enqueue(key);
}

} // namespace pax

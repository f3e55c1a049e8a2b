/*
 * Remembers what was done with each message in a hash, beside a queue that holds the same keys in
 * order of first arrival. Only rolesOf adds or removes entries, which keeps the two in step; the
 * queries add nothing.
 */
#include "messenger/TQreceiptMemory.h"

#include "core/TextCompare.h"
#include "net/TQmessage.h"

namespace pax {

// With the separators, author "ab" with id "c" and author "a" with id "bc" get different keys. The
// date is compared as exact text.
QString TQreceiptMemory::keyOf(const TQmessage& message) {
    QString author = message.get(QStringLiteral("orig")).toText();
    if (author.isEmpty()) {
        author = message.get(QStringLiteral("from")).toText();
    }
    // NUL separates: no name or id that is kept holds it.
    return foldedKey(author) + QChar(0) + foldedKey(message.get(QStringLiteral("id")).toText()) +
           QChar(0) + message.get(QStringLiteral("date")).toText();
}

bool TQreceiptMemory::wasDelivered(const QString& key) const {
    const auto found = m_entries.constFind(key);
    return found != m_entries.cend() && found->delivered;
}

void TQreceiptMemory::rememberDelivered(const QString& key) {
    rolesOf(key).delivered = true;
}

QStringList TQreceiptMemory::notPassedOnTo(const QString& key, const QStringList& names) const {
    const auto found = m_entries.constFind(key);
    // Nothing is known of this message, so every name still waits for it.
    if (found == m_entries.cend()) {
        return names;
    }
    QStringList waiting;
    for (const QString& name : names) {
        if (!found->passedOn.contains(foldedKey(name))) {
            waiting.append(name);
        }
    }
    return waiting;
}

void TQreceiptMemory::rememberPassedOn(const QString& key, const QStringList& names) {
    Roles& roles = rolesOf(key);
    for (const QString& name : names) {
        roles.passedOn.insert(foldedKey(name));
    }
}

TQreceiptMemory::Roles& TQreceiptMemory::rolesOf(const QString& key) {
    // A known key keeps its place in the queue: using it again does not make it younger.
    if (const auto found = m_entries.find(key); found != m_entries.end()) {
        return *found;
    }
    if (m_order.size() >= capacity) {
        m_entries.remove(m_order.dequeue());
    }
    m_order.enqueue(key);
    // The reference holds only until the next insertion into the hash, so callers use it at once.
    return m_entries[key];
}

} // namespace pax

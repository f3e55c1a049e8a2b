/*
 * Holds one entry for each message and recipient that was refused or found busy. Both kinds go
 * through wait, which sets the time of the next try; isWaiting and due compare it with the
 * caller's now. An entry outlives its wait, so that a further refusal can double it, until one of
 * the forget methods removes it.
 */
#include "messenger/TQrefusalBackoff.h"

#include "core/TextCompare.h"

#include <algorithm>

namespace pax {

QString TQrefusalBackoff::keyOf(const QString& messageID, const QString& name) {
    return foldedKey(messageID) + QChar(0) + foldedKey(name);
}

void TQrefusalBackoff::refused(const QString& messageID, const QString& name, qint64 now) {
    wait(messageID, name, now, firstWait, maxWait);
}

void TQrefusalBackoff::busy(const QString& messageID, const QString& name, qint64 now) {
    wait(messageID, name, now, firstBusyWait, maxBusyWait);
}

void TQrefusalBackoff::wait(const QString& messageID, const QString& name, qint64 now, qint64 first,
                            qint64 max) {
    Entry& entry = m_entries[keyOf(messageID, name)];
    // The key is folded, so the spelling that due hands out is kept here.
    entry.messageID = messageID;
    entry.name = name;
    // A new entry has wait 0 and takes first. Refusals give 60, 120, 240, 480, then 900 instead of
    // 960; busy replies give 2, 4, 8, 16, then 30. Both share one wait, so a busy reply after 900
    // brings it down to 30.
    entry.wait = entry.wait == 0 ? first : std::min(entry.wait * 2, max);
    entry.nextTry = now + entry.wait;
}

// Nearly always nobody waits: the key is not made for every recipient of every send.
bool TQrefusalBackoff::isWaiting(const QString& messageID, const QString& name, qint64 now) const {
    if (m_entries.isEmpty()) {
        return false;
    }
    const auto found = m_entries.constFind(keyOf(messageID, name));
    // At now == nextTry the wait is over, which agrees with the test in due.
    return found != m_entries.constEnd() && now < found->nextTry;
}

void TQrefusalBackoff::endWaitsOf(const QString& name) {
    for (Entry& entry : m_entries) {
        if (textEquals(entry.name, name)) {
            entry.nextTry = 0;
        }
    }
}

void TQrefusalBackoff::forget(const QString& messageID, const QString& name) {
    if (m_entries.isEmpty()) {
        return;
    }
    m_entries.remove(keyOf(messageID, name));
}

void TQrefusalBackoff::forgetMessage(const QString& messageID) {
    m_entries.removeIf(
        [&](const auto& item) { return textEquals(item.value().messageID, messageID); });
}

QList<std::pair<QString, QString>> TQrefusalBackoff::due(qint64 now) const {
    QList<std::pair<QString, QString>> found;
    for (const Entry& entry : m_entries) {
        if (now >= entry.nextTry) {
            found.append({entry.messageID, entry.name});
        }
    }
    // Nothing is changed here: the same pairs are returned again until they are refused anew or
    // forgotten.
    return found;
}

qint64 TQrefusalBackoff::waitOf(const QString& messageID, const QString& name) const {
    return m_entries.value(keyOf(messageID, name)).wait;
}

} // namespace pax

#include "roster/PXTmessenger.h"

#include "core/TextCompare.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "node/TQnode.h"
#include "storage/storedHash.h"

namespace pax {

namespace {

QString pendingKey(const QString& name, bool full) {
    return foldedKey(name) + (full ? QStringLiteral("\x01") : QString());
}

} // namespace

// A roster update replaces the update about the same user that still waits for a recipient,
// whether the recipient is available now or not, or whose send to him waits for a slot: the newer
// data is what counts, and a recipient that comes back gets one update, not every one made while he
// was away. A recipient to whom the same data is already on its way, or waiting, is not sent it
// again. A full update also replaces the short ones about the local user, as it carries the same
// fields.
QStringList PXTmessenger::replaceWaitingUpdates(const QString& name, bool full,
                                                const Dictionary& fields,
                                                const QStringList& recipients) {
    QStringList remaining = recipients;
    const auto sameData = [&fields](const TQmessage& message) {
        for (qsizetype i = 0; i < fields.count(); ++i) {
            if (message.get(fields.keyAt(i)).toText() != fields.valueAt(i).toText()) {
                return false;
            }
        }
        return true;
    };
    const QList<bool> kinds = full ? QList<bool>{true, false} : QList<bool>{false};
    for (const bool kind : kinds) {
        const QString messageID = m_waitingUpdates.value(pendingKey(name, kind));
        const auto record = messageID.isEmpty() ? nullptr : recordOf(messageID);
        const auto message = record ? m_messages->getM(messageID) : nullptr;
        if (!message) {
            m_waitingUpdates.remove(pendingKey(name, kind));
            continue;
        }
        const bool unchanged = kind == full && sameData(*message);
        if (unchanged) {
            remaining.removeIf([&](const QString& recipient) {
                const qint32 state = record->stateOf(recipient);
                return state == TQenvelopeDelivery::pending ||
                       state == TQenvelopeDelivery::inProgress;
            });
            continue;
        }
        // Also the recipients whose sends still wait for a slot: what they would carry is stale.
        QStringList waiting = record->getUndeliveredList().toTextList();
        for (const QString& recipient : m_node.withdrawWaitingSends(messageID)) {
            if (!waiting.contains(recipient, Qt::CaseInsensitive)) {
                waiting.append(recipient);
            }
        }
        for (const QString& recipient : waiting) {
            record->clearState(recipient);
            if (!remaining.contains(recipient, Qt::CaseInsensitive)) {
                remaining.append(recipient);
            }
        }
        if (!waiting.isEmpty()) {
            m_envelopes->set(messageID, Variant(record));
            finishIfDelivered(messageID, record);
        }
    }
    return remaining;
}

void PXTmessenger::noteWaitingUpdate(const QString& name, bool full, const QString& messageID) {
    m_waitingUpdates.insert(pendingKey(name, full), messageID);
}

} // namespace pax

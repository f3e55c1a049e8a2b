#include "messenger/TQexpirationQueue.h"

#include "core/Clock.h"
#include "core/TextCompare.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQexpirationQueueClient.h"
#include "net/TQstuff.h"
#include "storage/storedHash.h"

#include <algorithm>

namespace pax {

TQexpirationQueue::TQexpirationQueue(TQexpirationQueueClient& client, const Clock& clock)
    : m_client(client), m_clock(clock) {
    m_timer.setInterval(period);
    connect(&m_timer, &QTimer::timeout, this, &TQexpirationQueue::tick);
}

void TQexpirationQueue::insert(const TQenvelopeDelivery& record) {
    if (record.delay > 0) {
        doInsert(TQmessageExpiration(record.id, record.delay, TQmessageExpiration::delayedSend));
    } else {
        doInsert(
            TQmessageExpiration(record.id, record.returnDate, TQmessageExpiration::returnToSender));
    }
}

void TQexpirationQueue::doInsert(const TQmessageExpiration& entry) {
    const auto laterOne = std::upper_bound(
        m_queue.begin(), m_queue.end(), entry.expirationDate,
        [](double date, const TQmessageExpiration& other) { return date < other.expirationDate; });
    m_queue.insert(laterOne, entry);
    // Started only when off: restarting on every insert would let a steady stream of new mail
    // hold the tick off for ever.
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

void TQexpirationQueue::deleteEntry(const QString& messageID) {
    const auto found = std::find_if(m_queue.begin(), m_queue.end(), [&](const auto& entry) {
        return textEquals(entry.messageID, messageID);
    });
    if (found != m_queue.end()) {
        m_queue.erase(found);
    }
    if (m_queue.isEmpty()) {
        m_timer.stop();
    }
}

void TQexpirationQueue::requeue(const TQenvelopeDelivery& record) {
    deleteEntry(record.id);
    insert(record);
}

void TQexpirationQueue::tick() {
    // The head is taken afresh each time: the client's calls may add or remove entries.
    while (!m_queue.isEmpty() && m_queue.first().expirationDate < double(m_clock.utcSeconds())) {
        const TQmessageExpiration entry = m_queue.first();
        deleteEntry(entry.messageID);
        // The message may be a peer's (relayed mail): a failure drops this entry only.
        const auto what = [&] {
            return QStringLiteral("Expiry of message ") +
                   stringUtilities::escapeForLog(entry.messageID);
        };
        TQNhandlePeerInput(QStringLiteral("TQexpirationQueue:Action"), what, false, [&] {
            carryOut(entry);
            return true;
        });
    }
}

void TQexpirationQueue::carryOut(const TQmessageExpiration& entry) {
    if (entry.action == TQmessageExpiration::returnToSender) {
        m_client.returnMessageToSender(entry.messageID, QStringLiteral("Delivery period expired"));
    } else if (entry.action == TQmessageExpiration::delayedSend) {
        sendHeldMessage(entry.messageID);
    }
}

void TQexpirationQueue::sendHeldMessage(const QString& messageID) {
    storedHash& envelopes = m_client.envelopeStore();
    const auto record = envelopes.get(messageID).objectAs<TQenvelopeDelivery>();
    if (!record) {
        return; // gone, or no longer an outgoing message
    }
    record->delay = 0;
    record->status = QStringLiteral("10");
    envelopes.set(messageID, record);
    insert(*record);
    m_client.queuePendingMessage(record);
}

} // namespace pax

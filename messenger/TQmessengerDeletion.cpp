/*
 * Removes stored mail singly, by age or by folder, and changes the status of a stored envelope.
 * The bulk paths first walk the envelopes to collect ids and then hand them to deleteMessages, so
 * the stores are not changed under the walk. For each id the running sends are aborted before its
 * envelope, message, attachments, expiry entry and noted refusals are dropped. Undelivered mail
 * can be turned into a bounce to its sender instead.
 */
#include "messenger/TQmessenger.h"

#include "core/reportFailures.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQenvelopeIterator.h"
#include "messenger/TQexpirationQueue.h"
#include "messenger/TQmessengerClient.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "storage/storedHash.h"

namespace pax {

void TQmessenger::deleteMessages(const QStringList& messageIDs, bool returnUndelivered,
                                 const QString& reason) {
    reportFailures(QStringLiteral("TQmdeleteMessages"), [&] {
        for (const QString& id : messageIDs) {
            deleteMessage(id, returnUndelivered, reason);
        }
    });
}

void TQmessenger::deleteMessage(const QString& messageID, bool returnUndelivered,
                                const QString& reason) {
    reportFailures(QStringLiteral("TQmdeleteMessage"), [&] {
        // Running sends report inside this call, so the record read below already includes their
        // results.
        abortMessageSend(messageID);
        if (returnUndelivered) {
            const auto record = recordOf(messageID);
            const auto message =
                record && record->isMessageNotDelvered() ? m_messages->getM(messageID) : nullptr;
            if (message && canReturnThisMailType(message->get(QStringLiteral("VKtype")).toText())) {
                // The return may queue a bounce under this same id, and deleteMessage_ would then
                // delete that bounce.
                returnMessageToSender(messageID, reason);
                return;
            }
        }
        deleteMessage_(messageID, 2);
    });
}

void TQmessenger::deleteMessage_(const QString& messageID, qint32 folder) {
    reportFailures(QStringLiteral("TQmdeleteMessage_"), [&] {
        m_envelopes->deleteKey(messageID);
        // The attachments are reached through the stored message, so they go before its key does.
        if (const auto message = m_messages->getM(messageID)) {
            message->deleteAttachments();
        }
        m_messages->deleteKey(messageID);
        // Nothing is left to expire or to retry.
        m_expirationQueue->deleteEntry(messageID);
        m_refusals.forgetMessage(messageID);
        // A negative folder suppresses this notice: finishIfDelivered passes -1 and names the
        // folder itself.
        if (folder >= 0 && m_client) {
            m_client->TQmessengerClientMessageDeletedFromFolder(messageID, folder);
        }
    });
}

void TQmessenger::deleteMailOlderThan(qint32 hours, qint32 folder) {
    reportFailures(QStringLiteral("TQmdeleteMailOlderThan"), [&] {
        // With hours = 24 the cutoff lies 86400 seconds back, and mail dated exactly at it stays.
        // Working in double keeps a large hour count from overflowing qint32.
        const double cutoff = double(clock().utcSeconds()) - double(hours) * 3600;
        QStringList ids;
        TQenvelopeIterator walk = iterateEnvelopes();
        std::shared_ptr<TQenvelope> envelope;
        while (walk.nextEnvelope(envelope)) {
            // Folder 0 matches every folder here, while deleteFolder compares it like any other
            // number.
            if (!envelope || (folder != 0 && envelope->folderID != folder)) {
                continue;
            }
            const auto record = std::dynamic_pointer_cast<TQenvelopeDelivery>(envelope);
            if (record && record->isMessageNotDelvered()) {
                continue; // pending mail stays, however old
            }
            if (envelope->date < cutoff) {
                ids.append(walk.lastKeyDelivered());
            }
        }
        // A true answer from the client cancels the whole batch, not single ids.
        if (ids.isEmpty() || (m_client && m_client->TQmessengerClientCancelAutoDelete(ids))) {
            return;
        }
        deleteMessages(ids, false, QString());
        if (m_client) {
            m_client->TQmessengerClientFolderChanged(folder);
        }
    });
}

// Unlike the deletion by age, this takes pending mail too and does not ask the client first.
void TQmessenger::deleteFolder(qint32 folder) {
    reportFailures(QStringLiteral("TQmdeleteFolder"), [&] {
        QStringList ids;
        TQenvelopeIterator walk = iterateEnvelopes();
        std::shared_ptr<TQenvelope> envelope;
        while (walk.nextEnvelope(envelope)) {
            if (envelope && envelope->folderID == folder) {
                ids.append(walk.lastKeyDelivered());
            }
        }
        if (!ids.isEmpty()) {
            deleteMessages(ids, false, QString());
        }
    });
}

void TQmessenger::setMessageStatus(const QString& messageID, const QString& status) {
    reportFailures(QStringLiteral("TQmsetMessageStatus"), [&] {
        const auto envelope = m_envelopes->get(messageID).objectAs<TQenvelope>();
        // An envelope at "10" is left alone: TQsenderClientFinished looks for that value to move a
        // fully delivered record to "11".
        if (!envelope || envelope->status == status || envelope->status == QLatin1String("10")) {
            return;
        }
        // The envelope still carries the old status here; the second notice comes once the new one
        // is stored.
        if (m_client) {
            m_client->TQmessengerClientChangingMessageStatus(*envelope, status);
        }
        envelope->status = status;
        m_envelopes->set(messageID, Variant(envelope));
        if (m_client) {
            m_client->TQmessengerClientMessageChanged(*envelope);
        }
    });
}

} // namespace pax

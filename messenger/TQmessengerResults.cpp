/*
 * Takes the result of each send, updates the delivery record and decides what follows: a later
 * retry, a requeue, or the end of the message once no recipient is left undelivered. Refusals and
 * users listed as available feed one retry timer, which runs while either set has entries. Sends
 * started here go through sendMessage, which skips recipients that are unavailable or still
 * waiting after a refusal. Records changed by reports are written in batches, while the final
 * state of a message is written at once.
 */
#include "messenger/TQmessenger.h"

#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQenvelopeIterator.h"
#include "messenger/TQexpirationQueue.h"
#include "messenger/TQmessengerClient.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "net/TQsendConn.h"
#include "net/TQstuff.h"
#include "net/busyReply.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "storage/storedHash.h"

#include <algorithm>

namespace pax {

namespace {

// Failures of the connection itself, after which the user is unavailable or was aborted here;
// every other error text is the peer's refusal.
// How long mail for a user seen alive is kept beyond its delivery period before it is looked at
// again.
constexpr qint64 kHoldSeconds = 60;

// Tells a peer's refusal from a broken connection by the error text. An error that begins with
// "TCP/IP connection error" gives false whatever follows it, and so does a busy reply, which the
// caller has already handled. The texts must match those the sending side reports, or a lost
// connection would be noted as a refusal.
bool isRefusal(const QString& error) {
    return !TQNisBusyResult(error) &&
           error != QLatin1String("unable to establish TCP/IP connection") &&
           !error.startsWith(QLatin1String("TCP/IP connection error")) &&
           error != QLatin1String("sending was aborted");
}

} // namespace

// Called with an empty error for a delivery and with the error text for a failure. The record is
// updated first, then saved, and finishIfDelivered comes last because it may delete the message
// that the steps before it still read.
void TQmessenger::TQsenderClientFinished(TQsendConn* connection, const QString& messageID,
                                         const QString& destinationName, const QString& error) {
    reportFailures(QStringLiteral("TQmessenger.TQsenderClientFinished"), [&] {
        // Gone meanwhile, or not outgoing mail: nothing of ours to update.
        const auto record = recordOf(messageID);
        if (!record) {
            return;
        }
        if (error.isEmpty()) {
            // The delivery must be marked before the test below, which asks whether anyone is
            // still undelivered.
            markEnvelopeAsDelivered(*record, destinationName);
            m_refusals.forget(messageID, destinationName);
            // Status "10" becomes "11" with the last delivery alone. For two recipients the first
            // report leaves "10" in place, and the second changes it and tells the client.
            const bool finished =
                !record->isMessageNotDelvered() && record->status == QLatin1String("10");
            if (finished) {
                record->status = QStringLiteral("11");
            }
            saveRecordSoon(messageID, record);
            if (finished && m_client) {
                m_client->TQmessengerClientMessageChanged(*record);
            }
            QString type;
            // Without a connection the type comes from the stored message, which is still there
            // because finishIfDelivered has not run yet.
            if (connection) {
                type = connection->VKtype();
            } else if (const auto message = m_messages->getM(messageID)) {
                type = message->get(QStringLiteral("VKtype")).toText();
            }
            makeLogEntry(
                QStringLiteral("templateDelivered"), destinationName,
                canReturnThisMailType(type) ? loggingLevelMessages : loggingLevelUserStatus, false);
        } else {
            record->deliveryFailed(destinationName, error);
            saveRecordSoon(messageID, record);
            makeLogEntry(
                QStringLiteral("Delivery to ") + stringUtilities::escapeForLog(destinationName) +
                    QStringLiteral(" failed (") + stringUtilities::escapeForLog(error) + u')',
                loggingLevelMessages);
            // Both kinds make the recipient wait, but a busy one is noted separately so that it is
            // tried again sooner. A connection failure or an abort notes nothing.
            if (TQNisBusyResult(error)) {
                noteRefusal(messageID, destinationName, true);
            } else if (isRefusal(error)) {
                noteRefusal(messageID, destinationName, false);
            }
            // abortMessageSend marks the id under the same folded key. Requeuing during an abort
            // would send out again a message that is about to be deleted or returned.
            if (!m_abortingAll && !m_aborting.contains(foldedKey(messageID))) {
                if (const auto message = m_messages->getM(messageID)) {
                    handleRequeuing(messageID, error, *message, *record);
                }
            }
        }
        // While every send is aborted nothing gets delivered, and looking costs a walk over
        // every recipient per report.
        if (!m_abortingAll) {
            finishIfDelivered(messageID, record);
        }
    });
}

// Hands the record to the store for a delayed write. A timer already running is left alone, so a
// stream of reports shares one write instead of pushing it further back.
void TQmessenger::saveRecordSoon(const QString& messageID,
                                 const std::shared_ptr<TQenvelopeDelivery>& record) {
    m_envelopes->putSoon(messageID, Variant(record));
    if (!m_recordWrites.isActive()) {
        m_recordWrites.start();
    }
}

void TQmessenger::writeRecords() {
    reportFailures(QStringLiteral("TQm.writeRecords"), [&] {
        // The timer is stopped first, so the next saveRecordSoon finds it idle and starts it
        // again.
        m_recordWrites.stop();
        if (m_envelopes) {
            m_envelopes->writeUnwritten();
        }
    });
}

// Ends a message that has no undelivered recipient left and does nothing for one that has.
// folderAfterSend decides its fate: 0 deletes the message, any other value keeps it in that folder
// without its attachments.
void TQmessenger::finishIfDelivered(const QString& messageID,
                                    const std::shared_ptr<TQenvelopeDelivery>& record) {
    if (record->isMessageNotDelvered()) {
        return;
    }
    m_refusals.forgetMessage(messageID);
    m_expirationQueue->deleteEntry(messageID);
    if (record->folderAfterSend == 0) {
        // The -1 keeps deleteMessage_ from notifying the client, which is told below with the
        // record's own folder.
        deleteMessage_(messageID, -1);
        if (m_client) {
            m_client->TQmessengerClientMessageDeletedFromFolder(messageID, record->folderID);
        }
        return;
    }
    if (const auto message = m_messages->getM(messageID)) {
        message->deleteAttachments();
    }
    // The record's last state is written at once: nothing comes after it to carry it.
    const qint32 oldFolder = record->folderID;
    // The old folder is kept aside because the client has to be told which folder the message
    // left. When both folders are the same, the record is still written but no notice goes out.
    record->folderID = record->folderAfterSend;
    m_envelopes->set(messageID, Variant(record));
    if (oldFolder != record->folderID && m_client) {
        m_client->TQmessengerClientMessageAddedToFolder(*record);
        m_client->TQmessengerClientMessageDeletedFromFolder(messageID, oldFolder);
    }
}

void TQmessenger::TQsenderClientStarting(TQsendConn& /*connection*/, const QString& /*messageID*/,
                                         const QString& /*destinationName*/) {}

// While the flag is set, failed sends are not requeued and finished messages are not cleaned up.
void TQmessenger::TQsenderClientAllAborting(bool aborting) {
    m_abortingAll = aborting;
}

void TQmessenger::markEnvelopeAsDelivered(TQenvelopeDelivery& record, const QString& name) {
    reportFailures(QStringLiteral("TQm.markEnvelopeAsDelivered"),
                   [&] { record.deliveredTo(name, QStringLiteral("Delivered to $1 on $2")); });
}

// Sends the waiting mail for one user. Recipients already in progress are passed over, so a
// message on its way is not sent twice, and so are records with a delay.
void TQmessenger::queuePendingMessages(const QString& name) {
    reportFailures(QStringLiteral("TQmessenger.queuePendingMessages2"), [&] {
        if (!m_messages) {
            return;
        }
        // This must come before the walk: sendMessage skips a recipient whose wait after a refusal
        // is still running.
        m_refusals.endWaitsOf(name);
        TQenvelopeIterator walk = iterateEnvelopes();
        std::shared_ptr<TQenvelope> envelope;
        while (walk.nextEnvelope(envelope)) {
            const auto record = std::dynamic_pointer_cast<TQenvelopeDelivery>(envelope);
            if (!record || record->stateOf(name) != TQenvelopeDelivery::pending ||
                record->delay != 0) {
                continue;
            }
            if (const auto message = m_messages->getM(record->id)) {
                sendMessage(*message, *record, {name}, nullptr);
            }
        }
    });
}

// Tries every undelivered recipient of one record. The delay is not looked at and no waits are
// ended here, so a caller has to settle the delay first, while sendMessage still filters out those
// unavailable or waiting.
void TQmessenger::queuePendingMessage(const std::shared_ptr<TQenvelopeDelivery>& record) {
    reportFailures(QStringLiteral("TQmessenger.queuePendingMessages1"), [&] {
        const QStringList names = record->getUndeliveredList().toTextList();
        if (names.isEmpty()) {
            return;
        }
        if (const auto message = m_messages->getM(record->id)) {
            sendMessage(*message, *record, names, nullptr);
        }
    });
}

QStringList TQmessenger::getDestinationsForRequeuing(TQmessage& /*message*/,
                                                     TQenvelopeDelivery& record) {
    return reportFailures(QStringLiteral("TQm.getDestinationsForRequeuing"), QStringList(),
                          [&] { return record.getUndeliveredList().toTextList(); });
}

void TQmessenger::reQueueMessage(TQmessage& message, TQenvelopeDelivery& record) {
    reportFailures(QStringLiteral("reQueuePendingMessage"), [&] {
        const QStringList names = getDestinationsForRequeuing(message, record);
        // A delayed record is not sent, yet the client notices and the log entry below are made
        // for it as well.
        if (record.delay == 0) {
            sendMessage(message, record, names, nullptr);
        }
        if (m_client) {
            m_client->TQmessengerClientMessageDeletedFromFolder(record.id, record.folderID);
            m_client->TQmessengerClientMessageAddedToFolder(record);
        }
        makeLogEntry(QStringLiteral("templateRequeued"), message.getTo(), loggingLevelUserStatus,
                     false);
    });
}

// Requeues each stored outgoing message that is undelivered and has no delay. Received mail has no
// TQenvelopeDelivery, so the cast gives null and it is skipped.
void TQmessenger::reQueueMessages() {
    reportFailures(QStringLiteral("reQueuePendingMessages"), [&] {
        if (!m_messages) {
            return;
        }
        TQenvelopeIterator walk = iterateEnvelopes();
        std::shared_ptr<TQenvelope> envelope;
        while (walk.nextEnvelope(envelope)) {
            const auto record = std::dynamic_pointer_cast<TQenvelopeDelivery>(envelope);
            if (!record || !record->isMessageNotDelvered() || record->delay != 0) {
                continue;
            }
            if (const auto message = m_messages->getM(record->id)) {
                reQueueMessage(*message, *record);
            }
        }
    });
}

// A refused recipient is not sent to again at once: a peer with another pass phrase would
// otherwise be sent the message in a loop for the whole delivery period.
// A busy one is tried again within seconds, so the retries are looked at every second.
void TQmessenger::noteRefusal(const QString& messageID, const QString& name, bool busy) {
    if (busy) {
        m_refusals.busy(messageID, name, clock().utcSeconds());
    } else {
        m_refusals.refused(messageID, name, clock().utcSeconds());
    }
    startRetries();
}

// The timer is started when idle and otherwise left alone, so new entries do not postpone the
// retries already due. retryRefusedSends stops it once nothing is left to try.
void TQmessenger::startRetries() {
    if (!m_retryTimer.isActive()) {
        m_retryTimer.start();
    }
}

// Follows up a listing that calls a user available whom this directory holds as unavailable. The
// claim is checked with a ping instead of being taken over into the entry.
void TQmessenger::noteListedAvailable(const QString& name) {
    const TQdestinationList* directory = m_node.destinationList();
    // Read only: a record handed out for change is compared with the file at the next save, and
    // every entry of every list received passes here.
    const auto entry = directory ? directory->find(name) : nullptr;
    // Only a user this node has reached itself has an address of its own to ping: one known
    // through a server stays with the server.
    if (!entry || entry->isAvailable() || textEquals(name, m_node.myname()) ||
        entry->TCPIPdest().ipAddr().isEmpty()) {
        return;
    }
    const QString address = entry->TCPIPdest().ipAddr();
    // A false result sends no ping now; the pings that fall due later come from retryRefusedSends.
    if (m_revivals.listedAvailable(name, address, clock().utcSeconds())) {
        m_node.sendPing(address, 0);
    }
    startRetries();
}

// Returns true when the message got more time, and the caller must then leave it alone. One
// undelivered recipient seen alive is enough. A missing record or one with a delay is not held.
bool TQmessenger::holdsWhileSeenAlive(const QString& messageID) {
    const auto record = recordOf(messageID);
    if (!record || record->delay != 0) {
        return false;
    }
    const qint64 now = clock().utcSeconds();
    const QStringList pending = record->getUndeliveredList().toTextList();
    const bool alive = std::any_of(pending.cbegin(), pending.cend(), [&](const QString& name) {
        return m_revivals.isSeenAlive(name, now);
    });
    if (!alive) {
        return false;
    }
    // At now = 1000 the new return date is 1060. It goes into the stored record as well as the
    // expiration queue, so the two agree.
    record->setReturnDate(double(now + kHoldSeconds));
    m_envelopes->set(messageID, Variant(record));
    m_expirationQueue->requeue(*record);
    return true;
}

void TQmessenger::retryRefusedSends() {
    reportFailures(QStringLiteral("TQm.retryRefusedSends"), [&] {
        for (const auto& [messageID, name] : m_refusals.due(clock().utcSeconds())) {
            const auto record = recordOf(messageID);
            const auto message = record ? m_messages->getM(messageID) : nullptr;
            // The -1 stands for a missing record or message and matches neither state below, so
            // the entry is forgotten.
            const qint32 state = message ? record->stateOf(name) : -1;
            if (state != TQenvelopeDelivery::pending && state != TQenvelopeDelivery::inProgress) {
                m_refusals.forget(messageID, name);
            } else if (state == TQenvelopeDelivery::pending && record->delay == 0) {
                sendMessage(*message, *record, {name}, nullptr);
            }
        }
        const TQdestinationList* directory = m_node.destinationList();
        for (const auto& [name, address] : m_revivals.due(clock().utcSeconds())) {
            // A user who is available again needs no more pings; anyone else due is pinged once
            // more.
            if (directory && directory->isAvailable(name)) {
                m_revivals.forget(name);
            } else {
                m_node.sendPing(address, 0);
            }
        }
        // Both sets share this timer, so it may stop only when the two are empty.
        if (m_refusals.isEmpty() && m_revivals.isEmpty()) {
            m_retryTimer.stop();
        }
    });
}

} // namespace pax

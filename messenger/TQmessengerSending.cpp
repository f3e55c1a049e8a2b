/*
 * Builds outgoing messages, stores them with a delivery record and hands them to the node for the
 * recipients that can be reached now. Storing comes before sending, because a connection's report
 * finds the record by message id. A recipient that cannot be served keeps a state from which later
 * attempts can pick it up. Aborting a send marks its id for the time of the abort, so that the
 * reports arriving meanwhile do not queue the message again.
 */
#include "messenger/TQmessenger.h"

#include "core/Dictionary.h"
#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQexpirationQueue.h"
#include "messenger/TQmessengerClient.h"
#include "messenger/TQsenderThread.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "net/TQsendConn.h"
#include "net/TQtransferProgress.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/peerInputGuard.h"
#include "storage/storedHash.h"

namespace pax {

namespace {

const QString kDelay = QStringLiteral("Mdelay");

list asList(const QStringList& names) {
    list items;
    for (const QString& name : names) {
        items.append(name);
    }
    return items;
}

// A delay that is not ahead of the epoch asks for no delay. Kept, it would be held for ever, and
// a negative one would make the record unreadable ("-N" where digits must stand).
void dropPastDelay(TQmessage& message) {
    // Zero is dropped along with negative values, and the negated comparison would catch NaN too.
    if (message.defined(kDelay) && !(message.get(kDelay).toNumber() > 0)) {
        message.deleteKey(kDelay);
    }
}

} // namespace

// Returns the id itself when it is free, else the first free numbered one: with "42" and "42-2"
// taken it gives "42-3". Both stores are asked, since an entry in either one would clash with the
// new message.
QString TQmessenger::unusedSendID(const QString& id) const {
    QString candidate = id;
    for (int n = 2; m_messages->defined(candidate) || !m_envelopes->get(candidate).isNil(); ++n) {
        candidate = id + u'-' + QString::number(n);
    }
    return candidate;
}

// Does nothing without destinations or when the node makes no message. The id finally used may
// differ from the one given, as unusedSendID can add a number.
void TQmessenger::send(const QString& id, const QString& text, const QStringList& destinations,
                       TQtransferProgress* progress, TQattacher* attacher, const Dictionary* extras,
                       qint32 folderAfterSend) {
    reportFailures(QStringLiteral("TQm.send"), [&] {
        if (destinations.isEmpty()) {
            return;
        }
        const auto message = m_node.makeIDMessage(unusedSendID(id), destinations, text, attacher);
        if (!message) {
            return;
        }
        // Extras replace keys of the same name that makeIDMessage has set. A null dictionary ends
        // the loop at once.
        for (qsizetype i = 0; extras && i < extras->count(); ++i) {
            message->set(extras->keyAt(i), extras->valueAt(i));
        }
        // Set after the extras, so they cannot name another author; returnMessageResetKeys
        // addresses a bounce to this value.
        message->set(QStringLiteral("orig"), m_node.myname());
        queueNewMessage(*message, destinations, progress, folderAfterSend);
    });
}

void TQmessenger::sendAsync(const QString& id, const QString& text, const QStringList& destinations,
                            TQtransferProgress* progress, std::shared_ptr<TQattacher> attacher,
                            std::shared_ptr<Dictionary> extras, qint32 folderAfterSend) {
    reportFailures(QStringLiteral("TQm.sendAsync"), [&] {
        // The thread gets a weak reference, so a send under way does not keep the messenger alive.
        TQsenderThread::start(weak_from_this(), id, text, destinations, progress,
                              std::move(attacher), std::move(extras), folderAfterSend);
    });
}

void TQmessenger::queueNewMessage(TQmessage& message, const QStringList& destinations,
                                  TQtransferProgress* progress, qint32 folderAfterSend) {
    reportFailures(QStringLiteral("TQmqueueNewMessages2"), [&] {
        const auto record =
            makeDeliveryRecord(message, destinations, destinations, folderAfterSend);
        queueNewMessage(record, message, destinations, progress);
    });
}

// Builds the record without storing it. stateNames and displayNames are separate, so the names
// shown can differ from those whose delivery is tracked; queueNewMessage passes the same list for
// both.
std::shared_ptr<TQenvelopeDelivery> TQmessenger::makeDeliveryRecord(TQmessage& message,
                                                                    const QStringList& stateNames,
                                                                    const QStringList& displayNames,
                                                                    qint32 folderAfterSend) {
    // This must precede the construction below, which reads the message.
    dropPastDelay(message);
    auto record = std::make_shared<TQenvelopeDelivery>(message, createEnvelopeSubject(message),
                                                       asList(stateNames), asList(displayNames),
                                                       getReturnAfterDelta(message));
    record->setClock(clock());
    record->folderAfterSend = folderAfterSend;
    return record;
}

void TQmessenger::queueNewMessage(std::shared_ptr<TQenvelopeDelivery> record, TQmessage& message,
                                  const QStringList& destinations, TQtransferProgress* progress) {
    reportFailures(QStringLiteral("TQm.queueNewMessage"), [&] {
        // When storing fails nothing is sent, and storeMessage has already cleaned up both stores.
        if (queueNewMessageDoStore(record, message)) {
            queueNewMessageDoSend(*record, message, destinations, progress);
        }
    });
}

// The record is filed under the message's own id, the key that recordOf and the connection reports
// use later.
bool TQmessenger::queueNewMessageDoStore(const std::shared_ptr<TQenvelopeDelivery>& record,
                                         TQmessage& message) {
    return guardPeerInput(QStringLiteral("TQm.queueNewMessageDoStore"), false, [&] {
        return storeMessage(message.get(QStringLiteral("id")).toText(), message, Variant(record));
    });
}

void TQmessenger::queueNewMessageDoSend(TQenvelopeDelivery& record, TQmessage& message,
                                        const QStringList& destinations,
                                        TQtransferProgress* progress) {
    reportFailures(QStringLiteral("TQmqueueNewmessageDoSend"), [&] {
        // A message queued again under its id (a bounce) keeps a single entry.
        m_expirationQueue->requeue(record);
        // A delayed message is stored, listed and logged as queued, but no connection is opened
        // for it yet.
        if (record.delay == 0) {
            sendMessage(message, record, destinations, progress);
        }
        if (m_client) {
            // Removing before adding leaves the client with one listing when the id was already
            // shown, as for a message queued again.
            m_client->TQmessengerClientMessageDeletedFromFolder(
                message.get(QStringLiteral("id")).toText(), record.folderID);
            m_client->TQmessengerClientMessageAddedToFolder(record);
        }
        makeLogEntry(QStringLiteral("templateQueued"), message.getTo(), loggingLevelMessages,
                     false);
    });
}

// Sends to those destinations that are available and not waiting after a refusal. With A
// available, B offline and C waiting, only A is sent to, while B and C keep their state. Without a
// directory nobody counts as available.
void TQmessenger::sendMessage(TQmessage& message, TQenvelopeDelivery& record,
                              const QStringList& destinations, TQtransferProgress* progress) {
    reportFailures(QStringLiteral("TQm.sendMessage"), [&] {
        const TQdestinationList* directory = m_node.destinationList();
        const qint64 now = clock().utcSeconds();
        QStringList sendList;
        for (const QString& name : destinations) {
            if (directory && directory->isAvailable(name) &&
                !m_refusals.isWaiting(record.id, name, now)) {
                sendList.append(name);
                // The state is set before the node is called, so a report that comes during that
                // call finds the recipient in progress and its result is not overwritten
                // afterwards.
                record.setState(name, TQenvelopeDelivery::inProgress);
            }
        }
        if (sendList.isEmpty()) {
            return;
        }
        const QStringList unserved =
            m_node.sendMessage(message, sendList, progress, weak_from_this());
        // No connection will report for these, so in progress they would wait for a restart.
        for (const QString& name : unserved) {
            // A report may already have changed the state, and a recipient no longer in progress
            // must not be put back to pending.
            if (record.stateOf(name) == TQenvelopeDelivery::inProgress) {
                record.setState(name, TQenvelopeDelivery::pending);
            }
        }
    });
}

// Aborts each connection that carries this message. Callers use it before they delete or return
// the message, while its record is still stored for the reports.
void TQmessenger::abortMessageSend(const QString& messageID) {
    reportFailures(QStringLiteral("TQm.abortMessageSend"), [&] {
        // The reports come inside abort(); while the id is marked they requeue nothing, so a
        // message about to be deleted cannot go out again.
        const QString marker = foldedKey(messageID);
        m_aborting.insert(marker);
        std::shared_ptr<TQsendConn> previous;
        // The node is asked again after each abort, as several connections may carry the same
        // message. Getting the same one twice ends the loop, which would otherwise spin on a send
        // that stays in the queue. Holding the previous send keeps its address from being reused,
        // so the comparison stays valid.
        for (auto send = m_node.isMessageInSendQueue(messageID); send && send != previous;
             send = m_node.isMessageInSendQueue(messageID)) {
            send->abort();
            previous = send;
        }
        // The mark is lifted when the aborts are done; left in place, it would block requeuing for
        // a later message under this id.
        m_aborting.remove(marker);
    });
}

} // namespace pax

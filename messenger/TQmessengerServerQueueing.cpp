/*
 * Adds relaying to the queueing of the base class. A new message first gets its next hops and,
 * where servers are involved, its forward map; when it is about to be sent, one that has been
 * passed on too often is returned instead. A returned message loses its relay marks before the
 * base class prepares it.
 */
#include "messenger/TQmessengerServer.h"

#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/TQenvelopeDelivery.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"

namespace pax {

void TQmessengerServer::queueNewMessage(TQmessage& message, const QStringList& recipients,
                                        TQtransferProgress* progress, qint32 folderAfterSend) {
    reportFailures(QStringLiteral("TQmessengerServer:queueNewmessage"), [&] {
        std::optional<Dictionary> forwardMap;
        const QStringList nextHops = shouldForward(message, recipients, forwardMap);
        // Written into the message before it is queued, since the next server finds its share of
        // the recipients there. Without a map every next hop is a recipient itself.
        if (forwardMap) {
            setMessageForwarding(message, *forwardMap);
        }
        // The record gets both lists because they can differ: for ann and bob behind s1, the only
        // next hop is s1 while the recipients remain ann and bob.
        const auto record = makeDeliveryRecord(message, nextHops, recipients, folderAfterSend);
        queueNewMessage(record, message, nextHops, progress);
    });
}

void TQmessengerServer::queueNewMessageDoSend(TQenvelopeDelivery& record, TQmessage& message,
                                              const QStringList& nextHops,
                                              TQtransferProgress* progress) {
    reportFailures(QStringLiteral("TQmessengerServer:queueNewmessageDoSend"), [&] {
        // A message without a count passes, and the limit itself is still allowed: with a maximum
        // of 5, a count of 5 goes out and 6 comes back.
        if (!message.defined(QStringLiteral("hopCount")) || hopCountOf(message) <= maxHopCount) {
            TQmessenger::queueNewMessageDoSend(record, message, nextHops, progress);
            return;
        }
        QString reason =
            QStringLiteral("hop count exceeded when forwarding message originally to $1, to $2");
        reason = replaceFirst(reason, QStringLiteral("$1"), message.getTo());
        reason = replaceFirst(reason, QStringLiteral("$2"), nextHops.join(QStringLiteral(", ")));
        if (!canReturnThisMailType(message.get(QStringLiteral("VKtype")).toText())) {
            // Deleted on the way, with no bounce to tell anybody: leave a trace.
            TQNlog(3, QStringLiteral("TQmessengerServer"),
                   QStringLiteral("Dropped message %1: %2")
                       .arg(stringUtilities::escapeForLog(record.id),
                            stringUtilities::escapeForLog(reason)));
        }
        // Called for types that cannot be returned as well, so the message does not stay queued
        // behind the log entry.
        returnMessageToSender(record.id, reason);
    });
}

QString TQmessengerServer::returnMessageResetKeys(TQmessage& message, TQenvelopeDelivery* record,
                                                  const QString& reason) {
    return reportFailures(QStringLiteral("TQmessengerServer:returnMessageResetKeys"), QString(),
                          [&] {
                              // Left in place, an exceeded hop count would stop the returned
                              // message in queueNewMessageDoSend again, and the old forward map
                              // would describe a route it no longer takes.
                              for (const char* key : {"hopCount", "forward", "Mreceived"}) {
                                  message.deleteKey(QString::fromLatin1(key));
                              }
                              return TQmessenger::returnMessageResetKeys(message, record, reason);
                          });
}

} // namespace pax

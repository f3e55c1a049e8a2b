/*
 * Turns an undelivered message into a bounce addressed to its sender, or deletes it when its type
 * is not one that is returned. The bounce reuses the same message object and id: its keys are
 * rewritten and it is queued like new outgoing mail. A bounce has the type "ret", which cannot be
 * returned itself, so two nodes do not send failures back and forth.
 */
#include "messenger/TQmessenger.h"

#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQexpirationQueue.h"
#include "messenger/TQmessengerClient.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQnode.h"
#include "storage/storedHash.h"

namespace pax {

namespace {

const QString kNotice = QStringLiteral("Delivery Failed$RMessage to $1 returned: $2$ROriginal "
                                       "message:$R");
const QString kPeriodExpired = QStringLiteral("Delivery period expired");
const QString kBounceTimedOut = QStringLiteral(
    "A message that was waiting to be returned to $1 has timed out and is being deleted");

// Replaces one occurrence and returns the text unchanged when the placeholder is missing.
QString replaceFirst(QString text, const QString& placeholder, const QString& value) {
    const qsizetype at = text.indexOf(placeholder);
    return at < 0 ? text : text.replace(at, placeholder.size(), value);
}

} // namespace

void TQmessenger::returnMessageToSender(const QString& messageID, const QString& reason) {
    reportFailures(QStringLiteral("TQmreturnMessageToSender"), [&] {
        // Only an expired period can be extended. With any other reason the return goes ahead even
        // if a recipient was seen alive.
        if (reason == kPeriodExpired && holdsWhileSeenAlive(messageID)) {
            return;
        }
        // A connection still out would report into the bounce's record under the same id.
        abortMessageSend(messageID);
        // Both are read after the abort, whose reports may have changed the record or finished the
        // message. The record pointer keeps the list of undelivered names usable after its key is
        // deleted.
        const auto message = m_messages->getM(messageID);
        const auto record = recordOf(messageID);
        m_envelopes->deleteKey(messageID);
        m_refusals.forgetMessage(messageID);
        if (m_client) {
            m_client->TQmessengerClientMessageDeletedFromFolder(messageID, 2);
        }
        if (!message) {
            // Nothing is left to return, so the expiry entry goes as well.
            m_expirationQueue->deleteEntry(messageID);
            return;
        }
        QString why;
        if (!dontReturnMessage(*message, why)) {
            const QString sender = returnMessageResetKeys(*message, record.get(), reason);
            // The 0 makes finishIfDelivered delete the bounce once the sender has it. Message and
            // expiry entry are left in place here because queuing replaces both under the same id.
            queueNewMessage(*message, {sender}, nullptr, 0);
            return;
        }
        if (!why.isEmpty()) {
            TQNlog(3, QStringLiteral("TQmessenger"), why);
        }
        message->deleteAttachments();
        m_messages->deleteKey(messageID);
        m_expirationQueue->deleteEntry(messageID);
    });
}

// Returns true when the message must be dropped instead of returned. The reason is filled in for a
// bounce; other types leave it empty and go without a log line.
bool TQmessenger::dontReturnMessage(TQmessage& message, QString& why) {
    return reportFailures(QStringLiteral("TQm.dontReturnMessage"), true, [&] {
        const QString type = message.get(QStringLiteral("VKtype")).toText();
        if (canReturnThisMailType(type)) {
            return false;
        }
        if (textEquals(type, QStringLiteral("ret"))) {
            why = replaceFirst(kBounceTimedOut, QStringLiteral("$1"),
                               stringUtilities::escapeForLog(message.getTo()));
        }
        return true;
    });
}

bool TQmessenger::canReturnThisMailType(const QString& type) {
    return textEquals(type, QStringLiteral("mail")) || textEquals(type, QStringLiteral("alert"));
}

// Rewrites the message in place and returns the former author as the new recipient.
QString TQmessenger::returnMessageResetKeys(TQmessage& message, TQenvelopeDelivery* record,
                                            const QString& reason) {
    return reportFailures(QStringLiteral("TQmreturnMessageToSenderResetKeys"), QString(), [&] {
        // Without its delivery record nobody is known to have it: every recipient is named.
        const QString undelivered = record ? record->getUndeliveredListAsString() : message.getTo();
        QString notice = replaceFirst(kNotice, QStringLiteral("$1"), undelivered);
        notice = replaceFirst(notice, QStringLiteral("$2"), reason);
        // For recipient Ann and an expired period the notice reads "Delivery Failed", "Message to
        // Ann returned: Delivery period expired" and "Original message:", each ended by a carriage
        // return, with the old text after it.
        notice.replace(QStringLiteral("$R"), QStringLiteral("\r"));
        message.set(QStringLiteral("text"), notice + message.get(QStringLiteral("text")).toText());
        message.set(QStringLiteral("VKtype"), QStringLiteral("ret"));
        // The author must be read before "orig" is set to this node, or the bounce would be
        // addressed to the node itself.
        const QString sender = message.get(QStringLiteral("orig")).toText();
        message.set(QStringLiteral("to"), sender);
        message.set(QStringLiteral("orig"), m_node.myname());
        message.set(QStringLiteral("from"), m_node.myname());
        message.set(QStringLiteral("fromFlags"), m_node.myFlags());
        message.set(QStringLiteral("date"), double(clock().utcSeconds()));
        return sender;
    });
}

double TQmessenger::getReturnAfterDelta(TQmessage& /*message*/) {
    return returnAfterDelta;
}

} // namespace pax

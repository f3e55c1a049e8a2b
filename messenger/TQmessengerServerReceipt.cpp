/*
 * Handles a message that has arrived: it is relayed if its forward map has a share for this node,
 * and otherwise handled by type or delivered by the base class. The receipt ties the steps
 * together: relayMessage records whom a message was passed on to, deliverMessage marks a failure,
 * and isRepeat consults the receipts when another copy comes in. Two further methods word the
 * delivery note for relayed mail and set how long a message may wait before it is returned.
 */
#include "messenger/TQmessengerServer.h"

#include "core/TextCompare.h"
#include "core/listUtilities.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/TQenvelopeDelivery.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQnode.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace pax {

// The guard puts the earlier value back on every way out, so a local copy handled in between sees
// false and the outer handling then finds its own value again.
TQreceiverReply TQmessengerServer::TQreceiverClientReceiveMessage(TQmessage& message,
                                                                  const QString& type, bool isLocal,
                                                                  bool encrypted) {
    // Scoped to this one handling: a copy the node hands over locally while it runs (a relay to
    // itself) came over no connection, whatever its content says.
    const QScopedValueRollback<bool> scope(m_receivedEncrypted, encrypted && !isLocal);
    return TQmessenger::TQreceiverClientReceiveMessage(message, type, isLocal, encrypted);
}

// For a message to be relayed, a known receipt is not enough: it is a repeat only if no onward
// name is still waiting. If it went to ann before and a copy now names ann and bob, bob is left,
// so it is taken in and relayMessage sends it to him alone.
bool TQmessengerServer::isRepeat(const TQmessage& message, const QString& receiptKey) {
    const QString own = m_node.myname();
    const auto forwardMap = getForwarding(message);
    if (!forwardMap || !forwardMap->hasKey(own)) {
        return TQmessenger::isRepeat(message, receiptKey);
    }
    // Unusable names must go, since relayMessage drops them too: they would stay unserved for good
    // and keep the message from ever counting as a repeat.
    QStringList onward =
        listUtilities::splitList(getForwarding(*forwardMap, own), QStringLiteral(";")).toTextList();
    onward.removeIf([](const QString& name) { return !isUsableName(name); }); // never passed on
    return m_receipts.knows(receiptKey) && m_receipts.notPassedOnTo(receiptKey, onward).isEmpty();
}

QString TQmessengerServer::deliverMessage(TQmessage& message, bool isLocal) {
    const auto what = [&] {
        return QStringLiteral("Handling message ") +
               stringUtilities::escapeForLog(message.get(QStringLiteral("id")).toText());
    };
    const QString type = message.get(QStringLiteral("VKtype")).toText();
    // Set as the last step of the handling, so it stays false if that breaks off early, which the
    // reply alone would not show.
    bool handled = false;
    const QString reply =
        TQNhandlePeerInput(QStringLiteral("TQmessengerServer"), what, QString(), [&] {
            const QString own = m_node.myname();
            const auto forwardMap = getForwarding(message);
            QString result;
            // The forward map comes before the type, so even control mail is passed on unread when
            // this node has a share in it. If the node is a recipient as well, its own name is in
            // that share.
            if (forwardMap && forwardMap->hasKey(own)) {
                result = relayMessage(message, getForwarding(*forwardMap, own));
            } else if (!handleMessageTypes(message, type, result)) {
                result = TQmessenger::deliverMessage(message, isLocal);
            }
            handled = true;
            return result;
        });
    // Control mail is handled, well or not, and a second copy would fare no better; anything
    // else was to be kept, and the sender keeps it instead.
    if (!handled && !textEquals(type, QStringLiteral("ctrl"))) {
        if (Receipt* receipt = receiptOf(message)) {
            receipt->failed = true;
        }
    }
    return reply;
}

QString TQmessengerServer::relayMessage(TQmessage& message, const QString& onwardText) {
    const QString kReceived = QStringLiteral("Mreceived");
    Receipt* receipt = receiptOf(message);
    QStringList onward =
        usableNames(listUtilities::splitList(onwardText, QStringLiteral(";")).toTextList(),
                    QStringLiteral("a forward map"));
    // The log shows the list as it arrived, unless names already served were taken out; then it
    // shows those that remain.
    QString onwardShown = onwardText;
    if (receipt) {
        // Those it was passed on to before have their copies queued here already.
        const QStringList waiting = m_receipts.notPassedOnTo(receipt->key, onward);
        if (waiting.size() != onward.size()) {
            onward = waiting;
            onwardShown = onward.join(u';');
        }
    }
    // Adds the node this copy came from to the trail, but only where the message already keeps
    // one. It has to happen before "from" is overwritten below.
    if (message.defined(kReceived)) {
        message.set(kReceived, message.get(kReceived).toText() + u';' +
                                   message.get(QStringLiteral("from")).toText());
    }
    // This node's share is now in onward. queueNewMessage writes a new map only if further servers
    // are needed, so an old one would otherwise travel on with the message.
    message.deleteKey(QStringLiteral("forward"));
    QString line = QStringLiteral("Arrival from $1 for forwarding to $2");
    line =
        replaceFirst(line, QStringLiteral("$1"),
                     stringUtilities::escapeForLog(message.get(QStringLiteral("orig")).toText()));
    line = replaceFirst(line, QStringLiteral("$2"), stringUtilities::escapeForLog(onwardShown));
    makeLogEntry(line, loggingLevelUserStatus);
    // From here on the message names this node as its immediate sender, with its flags, platform
    // and version, while "orig" is left alone and still tells who wrote it.
    message.set(QStringLiteral("from"), m_node.myname());
    message.set(QStringLiteral("fromFlags"), m_node.myFlags());
    message.set(QStringLiteral("plat"), TQNplatform());
    message.set(QStringLiteral("vers"), m_node.version());
    queueNewMessage(message, onward, nullptr, getFolderAfterSendingServerMail(message));
    // Noted after queueing, as the failure mark depends on whether the message was stored; an
    // earlier failure is kept.
    if (receipt) {
        receipt->passedOn = true;
        receipt->relayedTo = onward;
        // Queued means stored: a message that is not on disk is not passed on.
        receipt->failed = receipt->failed || !receipt->stored;
    }
    return QString();
}

void TQmessengerServer::markEnvelopeAsDelivered(TQenvelopeDelivery& record, const QString& name) {
    reportFailures(QStringLiteral("TQmessengerServer:markEnvelopeAsDelivered"), [&] {
        // The names this hop is to pass the message on to. With none, the hop is the recipient
        // himself and the base class records a plain delivery.
        const QString behind = getForwarding(record.id, name);
        if (behind.isEmpty()) {
            TQmessenger::markEnvelopeAsDelivered(record, name);
            return;
        }
        // Only $0 is filled in here: for "ann;bob" the note becomes "Forwarded to $1 for delivery
        // to ann;bob on $2", and the other two places are left for deliveredTo.
        record.deliveredTo(name,
                           replaceFirst(QStringLiteral("Forwarded to $1 for delivery to $0 on $2"),
                                        QStringLiteral("$0"), behind));
    });
}

// Settings mail gets fixed values, whatever the base class would say; returnAfterDelta is the
// value given for the case of a failure.
double TQmessengerServer::getReturnAfterDelta(TQmessage& message) {
    return reportFailures(QStringLiteral("TQmS.getReturnAfterDelta"), returnAfterDelta, [&] {
        const QString kind = message.get(QStringLiteral("VKctrlType")).toText();
        if (textEquals(kind, QStringLiteral("settings")) ||
            textEquals(kind, QStringLiteral("reqSettings"))) {
            return 300.0;
        }
        if (textEquals(kind, QStringLiteral("settingsAdmin"))) {
            return 259200.0;
        }
        if (textEquals(kind, QStringLiteral("delName")) ||
            textEquals(kind, QStringLiteral("chgName"))) {
            // A lower bound rather than a fixed value: a base result of 86400 is raised to 259200,
            // while 400000 stays as it is.
            return std::max(TQmessenger::getReturnAfterDelta(message), 259200.0);
        }
        return TQmessenger::getReturnAfterDelta(message);
    });
}

} // namespace pax

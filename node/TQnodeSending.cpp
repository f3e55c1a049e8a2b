/*
 * Sends the node's messages: a recipient's name is looked up in the directory, turned into an
 * address and given a TQsendConn, while the own name goes straight to the local receiver unless
 * m_realSendToSelf is set. Pings need only an address, and "bye" and "delname" go to the
 * directory's available nodes through sendToAvailable. The later functions act on what is already
 * in m_sendQ: they take a snapshot from queuedSends, directly or through isMessageInSendQueue, and
 * count, find, withdraw or abort its sends by batch or message id.
 */
#include "node/TQnode.h"

#include "core/TextCompare.h"
#include "core/listUtilities.h"
#include "core/reportFailures.h"
#include "net/TCPIPaddress.h"
#include "net/TQconnQueue.h"
#include "net/TQmessage.h"
#include "net/TQreceiverClient.h"
#include "net/TQsendConn.h"
#include "net/TQsenderClient.h"
#include "node/TQattacher.h"
#include "node/TQdestinationList.h"
#include "node/TQnodeContext.h"
#include "node/discoveryPings.h"

#include <QScopeGuard>

#include <algorithm>

namespace pax {

namespace {

// Given to the connections of "ping", "bye" and "delname", which are made here without
// attachments, in place of a destination's own platform.
const QString kAnyPlatform = QStringLiteral("any");

QString textOf(const TQmessage& message, const QString& key) {
    return message.get(key).toText();
}

} // namespace

// Returns the names that could not be addressed: those the directory does not know and those whose
// entry yields no address. No connection is made for them and the client is not told of them here,
// so the caller has to act on the list.
QStringList TQnode::sendMessage(TQmessage& message, const QStringList& names,
                                TQtransferProgress* progress,
                                std::weak_ptr<TQsenderClient> client) {
    return reportFailures(QStringLiteral("TQnode:sendMessage1"), QStringList(), [&] {
        QStringList unserved;
        for (const QString& name : names) {
            // The own name needs no directory entry here and is served even without a directory;
            // with m_realSendToSelf it is looked up like the others and can end up unserved.
            if (!m_realSendToSelf && textEquals(name, m_myname)) {
                deliverLocally(message, client);
                continue;
            }
            const auto destination = m_destinations ? m_destinations->destination(name) : nullptr;
            const auto address =
                destination ? destination->makeAddress(m_port, m_context.netContext()) : nullptr;
            if (!address) {
                unserved.append(name);
                continue;
            }
            TQsendConn::create(message, *address, destination->platform, *this, progress, client);
        }
        return unserved;
    });
}

// Takes the names as one text, so "Ann;Bob" becomes two recipients. No client is passed, so the
// result tells which names had no address, not how the sends ended.
QStringList TQnode::sendMessage(TQmessage& message, const QString& names) {
    const list split = listUtilities::splitList(names, QStringLiteral(";"));
    QStringList each;
    for (qsizetype i = 0; i < split.len(); ++i) {
        each.append(split.get(i).toText());
    }
    return sendMessage(message, each, nullptr, {});
}

// Delivered at once to the node's own receiver, which gets a copy; it counts as delivered even
// when there is no receiver, and as refused when the receiver refuses it.
void TQnode::deliverLocally(TQmessage& message, const std::weak_ptr<TQsenderClient>& client) {
    const QString type = textOf(message, QStringLiteral("type"));
    QString refusal;
    if (const auto receiver = receiverFor(type)) {
        // The caller's message may still go to further names after this one, so the receiver is
        // handed a clone.
        const auto copy = std::dynamic_pointer_cast<TQmessage>(message.clone());
        refusal = receiver->TQreceiverClientReceiveMessage(*copy, type, true, false).refusal;
    }
    // No connection exists for a local delivery, so the first argument is null and the owner has
    // to recognise the send by message id and name. An empty refusal stands for success.
    if (const auto owner = client.lock()) {
        owner->TQsenderClientFinished(nullptr, textOf(message, QStringLiteral("id")), m_myname,
                                      refusal);
    }
}

// Reached from peers' hello datagrams too, so a failure goes to the caller, not the reporter.
QString TQnode::sendPing(const QString& address, qint32 batchID) {
    // Pings at once, without asking m_discoveryPings as sendDiscoveryPing does.
    return makePing(address, batchID)->label();
}

// An empty result means m_discoveryPings held the ping back and no connection was made. The ping
// is noted only after makePing returns, so one that fails there is not counted.
QString TQnode::sendDiscoveryPing(const QString& address) {
    const qint64 now = clock().ticks();
    if (!m_discoveryPings->mayPing(address, now)) {
        return QString();
    }
    const auto connection = makePing(address, 0);
    m_discoveryPings->pinged(address, connection, now);
    return connection->label();
}

// Works from the bare address, so a node the directory does not list can be pinged too.
std::shared_ptr<TQsendConn> TQnode::makePing(const QString& address, qint32 batchID) {
    TCPIPaddress peer(address, m_port, m_context.netContext());
    TQmessage ping(QStringLiteral("ping"), *this, QString(), clock());
    auto connection = TQsendConn::create(ping, peer, kAnyPlatform, *this, nullptr, {});
    // create takes no batch, so it is set afterwards. Discovery pings pass 0, which clearSendQueue
    // reads as every send rather than as a batch of its own.
    connection->setBatchID(batchID);
    return connection;
}

// Makes one connection for each available destination that include accepts, leaving out the own
// name and entries without an address. There is no client or progress, and without a directory
// nothing is sent.
template <class Include>
void TQnode::sendToAvailable(TQmessage& message, Include&& include) {
    if (!m_destinations) {
        return;
    }
    list available;
    m_destinations->getAvailableList(available);
    for (qsizetype i = 0; i < available.len(); ++i) {
        const auto destination = available.get(i).objectAs<TQdestination>();
        // The null test must stay first, as the other two read the destination.
        if (!destination || textEquals(destination->name, m_myname) || !include(*destination)) {
            continue;
        }
        if (const auto address = destination->makeAddress(m_port, m_context.netContext())) {
            TQsendConn::create(message, *address, kAnyPlatform, *this, nullptr, {});
        }
    }
}

void TQnode::sendGoodBye(bool skipOwnSubnet) {
    reportFailures(QStringLiteral("sendGoodBye"), [&] {
        TQmessage bye(QStringLiteral("bye"), *this, QString(), clock());
        sendToAvailable(bye, [&](const TQdestination& destination) {
            // With skipOwnSubnet set, a node inside the own subnet gives false and is left out,
            // and one outside gives true. Without it the address is not looked at and every
            // destination passes.
            return !skipOwnSubnet || !isAddressInMySubnet(destination.TCPIPdest().ipAddr());
        });
    });
}

// Tells the other available nodes, in the own subnet or not; this node's own directory is not
// changed here.
void TQnode::sendDeleteName(const QString& name) {
    reportFailures(QStringLiteral("sendDeleteName"), [&] {
        TQmessage deletion(QStringLiteral("delname"), *this, QString(), clock());
        deletion.set(QStringLiteral("name"), name);
        sendToAvailable(deletion, [](const TQdestination&) { return true; });
    });
}

// Compares only the first three characters, so "mac" also finds a destination whose platform is
// "macintosh". Names missing from the directory are passed over, and an empty result means that
// none matched.
QString TQnode::getPlatformDests(const QString& platform, const QStringList& names) const {
    return reportFailures(QStringLiteral("TQnode:getPlatformDests"), QString(), [&] {
        QStringList found;
        for (const QString& name : names) {
            const auto destination = m_destinations ? m_destinations->destination(name) : nullptr;
            if (destination && textEquals(destination->platform.left(3), platform.left(3))) {
                found.append(name);
            }
        }
        return found.join(u';');
    });
}

// Only builds the message; sending it is left to the caller. Without attachments, neither the
// attachment names nor a bundle are set.
std::shared_ptr<TQmessage> TQnode::makeIDMessage(const QString& id, const QStringList& names,
                                                 const QString& text, TQattacher* attacher) {
    return reportFailures(QStringLiteral("makeIDmessage"), std::shared_ptr<TQmessage>(), [&] {
        auto message = std::make_shared<TQmessage>(QStringLiteral("msg"), *this, names.join(u';'),
                                                   double(clock().utcSeconds()));
        message->set(QStringLiteral("id"), id);
        message->set(QStringLiteral("text"), text);
        if (attacher && attacher->getCount() > 0) {
            // One bundle kind serves everybody: a single "mac" recipient makes it MacBinary.
            const bool forMac = !getPlatformDests(QStringLiteral("mac"), names).isEmpty();
            message->set(QStringLiteral("attachmentNames"),
                         attacher->getText(QStringLiteral(", ")));
            const TQattachments bundle = attacher->bundleAttachments(
                m_attachmentsFolder, m_useCompression,
                forMac ? QStringLiteral("macbin") : QStringLiteral("none"));
            message->setAttachments(bundle.bundle, bundle.catalog, forMac);
        }
        return message;
    });
}

// The result shares ownership of the connections, so they stay alive while a caller works through
// them, even if the queue lets go of them meanwhile. Connections of other kinds are left out.
std::vector<std::shared_ptr<TQsendConn>> TQnode::queuedSends() const {
    std::vector<std::shared_ptr<TQsendConn>> sends;
    for (const auto& connection : m_sendQ->connections()) {
        if (auto send = std::dynamic_pointer_cast<TQsendConn>(connection)) {
            sends.push_back(std::move(send));
        }
    }
    return sends;
}

// Here 0 counts only the sends whose batch is 0, while in clearSendQueue it means all of them.
qsizetype TQnode::batchCount(qint32 batchID) const {
    const auto sends = queuedSends();
    return std::count_if(sends.begin(), sends.end(),
                         [batchID](const auto& send) { return send->batchID() == batchID; });
}

void TQnode::clearSendQueue(qint32 batchID) {
    reportFailures(QStringLiteral("clearSendQueue"), [&] {
        // Collected first: each abort takes its connection out of the queue.
        const auto sends = queuedSends();
        // Everything at once: each owner hears of it around the reports, so that a message to
        // many recipients is written once, not once per recipient.
        std::vector<std::shared_ptr<TQsenderClient>> owners;
        // Set up before the first owner is told, so each owner that heard true also hears false,
        // even when an abort throws. For a single batch the list stays empty and the guard does
        // nothing.
        const auto allAborted = qScopeGuard([&owners] {
            for (const auto& owner : owners) {
                owner->TQsenderClientAllAborting(false);
            }
        });
        if (batchID == 0) {
            for (const auto& send : sends) {
                const auto owner = send->senderClient();
                // Tells each owner once: sends owned by A, A and B give two calls. The owner is
                // listed before it is called, so the guard covers it even if that call throws.
                if (owner && std::find(owners.begin(), owners.end(), owner) == owners.end()) {
                    owners.push_back(owner);
                    owner->TQsenderClientAllAborting(true);
                }
            }
        }
        for (const auto& send : sends) {
            if (batchID == 0 || send->batchID() == batchID) {
                send->abort();
            }
        }
    });
}

// Gives the first match in queue order, or null. A message to several names has one connection per
// name, so others with the same id may follow.
std::shared_ptr<TQsendConn> TQnode::isMessageInSendQueue(const QString& msgID) const {
    for (const auto& send : queuedSends()) {
        if (textEquals(send->msgID(), msgID)) {
            return send;
        }
    }
    return nullptr;
}

QStringList TQnode::withdrawWaitingSends(const QString& msgID) {
    QStringList recipients;
    for (const auto& send : queuedSends()) {
        // The id is tested first, so sends of other messages are never asked to withdraw. A send
        // whose withdraw returns false stays out of the returned names.
        if (textEquals(send->msgID(), msgID) && send->withdraw()) {
            recipients.append(send->destName());
        }
    }
    return recipients;
}

void TQnode::abortMessageSend(const QString& msgID) {
    reportFailures(QStringLiteral("TQnode:abortMessageSend"), [&] {
        if (const auto send = isMessageInSendQueue(msgID)) {
            send->abort();
        }
    });
}

} // namespace pax

#include "messenger/TQmessengerServer.h"

#include "core/TextCompare.h"
#include "core/listUtilities.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "storage/storedHash.h"

namespace pax {

namespace {

const QString kSource = QStringLiteral("TQmessengerServer");
const QString kServerFlag = QStringLiteral("s");
const QString kViaServer = QStringLiteral("s");

bool isServer(const TQdestination& entry) {
    return TQNhasNodeFlag(entry.flags, kServerFlag);
}

list listOf(const QStringList& names) {
    list items;
    for (const QString& name : names) {
        items.append(name);
    }
    return items;
}

// What a failed handling names in its level-3 line.
auto describing(const QString& location, const QString& name) {
    return [location, name] {
        return location + QStringLiteral(" for ") + stringUtilities::escapeForLog(name);
    };
}

} // namespace

void TQmessengerServer::destinationStatusChanged(const QString& name, const QString& status) {
    const auto what =
        describing(QStringLiteral("TQmessengerServer:destinationStatusChanged"), name);
    TQNhandlePeerInput(kSource, what, false, [&] {
        TQmessenger::destinationStatusChanged(name, status);
        const bool cameOnline = status == QLatin1String("1");
        TQdestinationList* directory = m_node.destinationList();
        const auto entry = directory ? directory->destination(name) : nullptr;
        const bool serverReport = entry && isServer(*entry) && !textEquals(name, m_node.myname());
        if (serverReport) {
            if (cameOnline) {
                // Seen again: its refusals wait no longer, as for anybody who comes on-line.
                m_refusals.endWaitsOf(name);
            } else {
                setServerDestStatusOff(name);
                directory->refreshStatusClients(QString());
            }
            reQueueMessages();
        } else if (cameOnline) {
            queuePendingMessages(name);
        }
        if (!amScanning && amServer()) {
            sendEntireNameList(false, QString());
        }
        return true;
    });
}

void TQmessengerServer::setServerDestStatusOff(const QString& serverName) {
    reportFailures(QStringLiteral("TQmessengerServer:setServerDestStatusOff"), [&] {
        const TQdestinationList* directory = m_node.destinationList();
        for (qsizetype i = 0; directory && i < directory->len(); ++i) {
            const auto entry = directory->nthValue(i).objectAs<TQdestination>();
            if (entry && textEquals(entry->getData(kViaServer), serverName)) {
                entry->TCPIPdest().setAvailable(false);
            }
        }
    });
}

void TQmessengerServer::destinationStatusRefresh(TQdestinationList& directory,
                                                 const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    const auto what =
        describing(QStringLiteral("TQmessengerServer:destinationStatusRefresh"), name);
    TQNhandlePeerInput(kSource, what, false, [&] {
        const auto entry = directory.destination(name);
        if (entry && isServer(*entry) && entry->isAvailable()) {
            sendControlMailReqSettings(QStringLiteral("VKnameList+"), {name}, QString());
        }
        if (!amScanning && amServer() && !m_node.changingName()) {
            sendEntireNameList(false, name);
        }
        return true;
    });
}

QStringList TQmessengerServer::getDestinationsForRequeuing(TQmessage& message,
                                                           TQenvelopeDelivery& record) {
    return reportFailures(
        QStringLiteral("TQmessengerServer:getDestinationsForRequeuing"), QStringList(), [&] {
            std::optional<Dictionary> newMap;
            const QStringList nextHops =
                shouldForward(message, pendingFinalRecipients(message, record), newMap);
            if (newMap) {
                setMessageForwarding(message, *newMap);
            }
            recordNextHops(message, record, nextHops);
            return nextHops;
        });
}

// A relay that is gone takes no mail with it: each pending server hop stands for the users it
// was to deliver to. The old forward map goes; the new choice writes its own.
QStringList TQmessengerServer::pendingFinalRecipients(TQmessage& message,
                                                      const TQenvelopeDelivery& record) {
    const QStringList pending = record.getUndeliveredList().toTextList();
    const auto forwardMap = getForwarding(message);
    if (!forwardMap) {
        return pending;
    }
    QStringList finals;
    for (const QString& name : pending) {
        if (forwardMap->hasKey(name)) {
            finals.append(
                listUtilities::splitList(getForwarding(*forwardMap, name), QStringLiteral(";"))
                    .toTextList());
        } else {
            finals.append(name);
        }
    }
    message.deleteKey(QStringLiteral("forward"));
    return finals;
}

// An unchanged choice writes nothing; a changed one leaves only the new hops pending.
void TQmessengerServer::recordNextHops(TQmessage& message, TQenvelopeDelivery& record,
                                       const QStringList& nextHops) {
    const list pending = record.getUndeliveredList();
    const list hops = listOf(nextHops);
    if (listUtilities::listsSimilar(pending, hops)) {
        return;
    }
    for (const QString& name : pending.toTextList()) {
        if (!listUtilities::inStringList(name, hops)) {
            record.clearState(name);
        }
    }
    for (const QString& hop : nextHops) {
        record.setState(hop, TQenvelopeDelivery::pending);
    }
    const QString id = message.get(QStringLiteral("id")).toText();
    m_messages->set(id, storedValue(message));
    m_envelopes->set(id, Variant(heldRecord(record)));
}

// The record as the envelope store's cache holds it, so the cache and the file agree; a copy when
// the caller's object is not the one held.
std::shared_ptr<TQenvelopeDelivery> TQmessengerServer::heldRecord(TQenvelopeDelivery& record) {
    auto held = recordOf(record.id);
    if (held.get() != &record) {
        held = std::make_shared<TQenvelopeDelivery>(record);
    }
    return held;
}

// A recipient that refused was noted before this call, so the requeue's send passes him by until
// his back-off ends or he is seen on-line again: a peer with another pass phrase is not sent the
// message in a loop.
void TQmessengerServer::handleRequeuing(const QString& messageID, const QString& /*error*/,
                                        TQmessage& message, TQenvelopeDelivery& record) {
    const auto what = describing(QStringLiteral("TQm.handleRequeuing"), messageID);
    TQNhandlePeerInput(kSource, what, false, [&] {
        reQueueMessage(message, record);
        return true;
    });
}

} // namespace pax

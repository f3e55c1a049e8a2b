/*
 * Decides for each recipient whether a message goes to him directly or through a server.
 * shouldForward sorts the recipients and collects, per server, the names it is to serve;
 * finishForwardMap then turns those collections into texts joined by semicolons and adds the
 * servers to the next hops. The server noted in an entry when a name list was merged is preferred,
 * and a random one stands in when that is of no use. The map handed back is set only if something
 * is to be relayed.
 */
#include "messenger/TQmessengerServer.h"

#include "core/TextCompare.h"
#include "core/list.h"
#include "core/listUtilities.h"
#include "core/randomGetter.h"
#include "core/reportFailures.h"
#include "net/TQstuff.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"

namespace pax {

namespace {

const QString kServerFlag = QStringLiteral("s");

bool isServerEntry(const std::shared_ptr<TQdestination>& entry) {
    return entry && TQNhasNodeFlag(entry->flags, kServerFlag);
}

} // namespace

// Needs at least one candidate, which the callers check. With three, the draw gets the bounds 2
// and 0, the last and first index. Each recipient has his own draw, so one message may go out
// through several servers.
QString TQmessengerServer::pickServer(const list& candidates) {
    if (candidates.len() == 1) {
        return candidates.get(0).toText();
    }
    return candidates.get(m_random.getRandom(qint32(candidates.len() - 1), 0)).toText();
}

void TQmessengerServer::pushForForwarding(const QString& destination, const QString& serverName,
                                          Dictionary& forwardMap) {
    reportFailures(QStringLiteral("TQmessengerServer:pushForForwarding"), [&] {
        auto destinations = forwardMap.value(serverName).objectAs<list>();
        if (!destinations) {
            destinations = std::make_shared<list>();
            forwardMap.setValue(serverName, Variant(destinations));
        }
        // The map holds a pointer to this same list, so appending here is enough and nothing has
        // to be stored back.
        destinations->append(destination);
    });
}

QStringList TQmessengerServer::shouldForward(const TQmessage& /*message*/,
                                             const QStringList& recipients,
                                             std::optional<Dictionary>& forwardMap) {
    return reportFailures(QStringLiteral("TQmessengerServer:shouldForward"), recipients, [&] {
        forwardMap.reset();
        const TQdestinationList* directory = m_node.destinationList();
        if (!directory) {
            return recipients;
        }
        const QString own = m_node.myname();
        const list candidates = directory->getFlagNamesList(kServerFlag, false, false, true, own);
        // Only a client hands users it has seen itself to a server; a server sends to those
        // directly.
        const bool relaysSeenUsers = !amServer() && candidates.len() > 0;
        // Filled apart from forwardMap and assigned at the end, so a failure halfway leaves the
        // caller without a half-built map.
        Dictionary building;
        QStringList nextHops;
        for (const QString& name : recipients) {
            const auto entry = directory->destination(name);
            if (!entry) {
                nextHops.append(name);
            } else if (!(entry->lastTimeSeenByMe > 0)) {
                QString via = entry->getData(kServerFlag);
                if (!isUsableName(via)) {
                    via.clear();
                }
                // A recorded server that is unknown or no longer flagged as one is replaced by a
                // drawn one. With no candidate the recorded name stays in use, and only if there
                // is none is the user tried directly.
                if (!isServerEntry(directory->destination(via)) && candidates.len() > 0) {
                    via = pickServer(candidates);
                }
                if (via.isEmpty()) {
                    nextHops.append(name);
                } else {
                    pushForForwarding(name, via, building);
                }
            } else if (relaysSeenUsers && (directToServer || !entry->TCPIPdest().available())) {
                pushForForwarding(name, pickServer(candidates), building);
            } else {
                nextHops.append(name);
            }
        }
        nextHops = finishForwardMap(building, nextHops);
        if (building.count() > 0) {
            forwardMap = building;
        }
        return nextHops;
    });
}

QStringList TQmessengerServer::finishForwardMap(Dictionary& forwardMap, QStringList nextHops) {
    const QString own = m_node.myname();
    // Runs backwards because entries are removed on the way, which would shift the ones still to
    // come in a forward walk.
    for (qsizetype i = forwardMap.count() - 1; i >= 0; --i) {
        const QString server = forwardMap.keyAt(i);
        const auto destinations = forwardMap.valueAt(i).objectAs<list>();
        if (!destinations || destinations->len() == 0) {
            forwardMap.remove(server);
        } else if (textEquals(server, own)) {
            // Relayed through this node itself: sent to directly.
            nextHops.append(destinations->toTextList());
            forwardMap.remove(server);
        } else {
            list hops;
            for (const QString& hop : nextHops) {
                hops.append(hop);
            }
            // A server among the next hops is a recipient too, but on finding itself in the map it
            // relays instead of delivering. Its own name must therefore be in its share: with s1
            // and bob as recipients and bob behind s1, the map holds "bob;s1" and s1 stays a
            // single hop.
            if (listUtilities::inStringList(server, hops)) {
                destinations->append(server); // the server's own user gets a copy too
            } else {
                nextHops.append(server);
            }
            forwardMap.setValue(server,
                                listUtilities::joinList(*destinations, QStringLiteral(";")));
        }
    }
    list unique;
    for (const QString& hop : nextHops) {
        unique.append(hop);
    }
    // A name can come in twice, as a repeated recipient or from this node's own share, and must
    // not be sent to twice.
    listUtilities::stringListRemoveDuplicates(unique);
    return unique.toTextList();
}

} // namespace pax

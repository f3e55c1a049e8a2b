/*
 * Reads the routing text into one of two forms, a single server's name or destination-to-server
 * pairs, and swaps a message's destinations for next hops accordingly. unserialize clears both
 * forms before filling one, and routeMessage takes an empty m_singleServer to mean the pairs
 * apply. When servers are used, writeForwarding records in the message whom each of them has to
 * pass it on to.
 */
#include "messenger/TQroutingTable.h"

#include "core/TextCompare.h"
#include "core/stringUtilities.h"
#include "messenger/TQmessengerServer.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"

namespace pax {

namespace {

const QString kSource = QStringLiteral("TQroutingTable");

bool isRoutable(const QString& name) {
    if (TQmessengerServer::isUsableName(name)) {
        return true;
    }
    TQNlog(3, kSource,
           QStringLiteral("Ignored the unusable name \"%1\" in the routing setting")
               .arg(stringUtilities::escapeForLog(name)));
    return false;
}

} // namespace

TQroutingTable::TQroutingTable(const QString& text) {
    unserialize(text);
}

void TQroutingTable::unserialize(const QString& text) {
    m_singleServer.clear();
    m_pairs.reset();
    if (text.isEmpty()) {
        return;
    }
    // Without a ":" the whole text is one server's name, commas included: "a,b" is checked as a
    // single name, not split.
    if (!text.contains(u':')) {
        if (isRoutable(text)) {
            m_singleServer = text;
        }
        return;
    }
    // Split at the first ":" of each piece, as the user wrote it; a piece that is no pair of
    // usable names would send mail to a server that cannot be named in a forward map.
    m_pairs.emplace();
    const Dictionary written =
        stringUtilities::splitToDictionary(text, QStringLiteral(":"), QStringLiteral(","));
    for (qsizetype i = 0; i < written.count(); ++i) {
        const QString server = written.valueAt(i).toText();
        // The destination is checked as well as the server, since both end up in the forward map's
        // text.
        if (isRoutable(written.keyAt(i)) && isRoutable(server)) {
            m_pairs->setValue(written.keyAt(i), server);
        }
    }
}

QString TQroutingTable::serialize() const {
    if (!m_singleServer.isEmpty()) {
        return m_singleServer;
    }
    return m_pairs
               ? stringUtilities::joinDictionary(*m_pairs, QStringLiteral(":"), QStringLiteral(","))
               : QString();
}

bool TQroutingTable::serverNameChange(const QString& oldName, const QString& newName) {
    if (m_singleServer.isEmpty() || !textEquals(m_singleServer, oldName)) {
        return false;
    }
    m_singleServer = newName;
    return true;
}

bool TQroutingTable::routesNothing() const {
    // m_pairs can be set and still be empty, when each piece of the text was dropped, so its count
    // is checked too.
    return m_singleServer.isEmpty() && (!m_pairs || m_pairs->count() == 0);
}

QStringList TQroutingTable::routeMessage(TQmessage& message, const QStringList& destinations,
                                         const TQnode& node) const {
    // No destination needs no hop: a forward map with nobody in it would still reach the server.
    if (routesNothing() || destinations.isEmpty()) {
        return destinations;
    }
    QStringList nextHops;
    Dictionary forwardMap;
    if (m_singleServer.isEmpty()) {
        forwardMap = pairForwardMap(destinations, nextHops);
    } else {
        const TQdestinationList* directory = node.destinationList();
        // A server the directory does not know cannot be a hop, so the message goes straight to
        // its destinations with no forwarding written.
        if (!directory || !directory->defined(m_singleServer)) {
            return destinations;
        }
        // A lone available destination skips the server. Two or more go through it even when they
        // are available.
        if (destinations.size() == 1 && directory->isAvailable(destinations.first())) {
            return destinations;
        }
        nextHops.append(m_singleServer);
        forwardMap.setValue(m_singleServer, destinations.join(u';'));
    }
    writeForwarding(message, forwardMap);
    return nextHops;
}

// Each server becomes a hop once, at its first destination; unpaired destinations stay hops
// themselves. With "ann:hub,bob:hub" and destinations ann, cat, bob, nextHops becomes hub, cat and
// the map holds hub -> "ann;bob".
Dictionary TQroutingTable::pairForwardMap(const QStringList& destinations,
                                          QStringList& nextHops) const {
    Dictionary forwardMap;
    for (const QString& destination : destinations) {
        // m_pairs is set here: routeMessage has already returned if nothing is routed, and calls
        // this with no single server.
        if (!m_pairs->hasKey(destination)) {
            nextHops.append(destination);
            continue;
        }
        const QString server = m_pairs->value(destination).toText();
        if (!forwardMap.hasKey(server)) {
            nextHops.append(server);
            forwardMap.setValue(server, destination);
        } else {
            forwardMap.setValue(server, forwardMap.value(server).toText() + u';' + destination);
        }
    }
    return forwardMap;
}

void TQroutingTable::writeForwarding(TQmessage& message, const Dictionary& forwardMap) {
    // With no server among the hops the message stays as it was, hopCount included.
    if (forwardMap.count() == 0) {
        return;
    }
    const QString hopCount = QStringLiteral("hopCount");
    message.set(
        hopCount,
        Variant(message.defined(hopCount) ? TQmessengerServer::hopCountOf(message) + 1 : 0));
    message.set(
        QStringLiteral("forward"),
        stringUtilities::joinDictionary(forwardMap, QStringLiteral(":"), QStringLiteral("/")));
}

} // namespace pax

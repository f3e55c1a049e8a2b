/*
 * Reads and writes the "forward" and "hopCount" keys that steer a message through servers, and
 * checks the names that go into them. Text from a message becomes a Dictionary of server to
 * destinations, and setMessageForwarding turns such a map back into text. Lookup by message ID
 * goes through m_lastForwarding, the one piece of state kept between calls here. The text has no
 * escaping, so the format holds only while names pass isUsableName.
 */
#include "messenger/TQmessengerServer.h"

#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/VKfHash.h"
#include "messenger/serverSettingsPushTimer.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "node/TQnode.h"

#include <algorithm>
#include <cmath>

namespace pax {

namespace {

const QString kForward = QStringLiteral("forward");
const QString kHopCount = QStringLiteral("hopCount");

} // namespace

// The push timer gets the parameter timers, not m_timers: members are initialized in declaration
// order, and m_timers comes after the timer in the class.
TQmessengerServer::TQmessengerServer(const QString& dataFolder, TQnode& node,
                                     TQmessengerClient* client, randomGetter& random,
                                     const timerDriverFactory& timers, bool rebuild,
                                     const QString& rebuildFolder, windowRebuild* rebuildNotice)
    : TQmessenger(dataFolder, node, client, rebuild, rebuildFolder, rebuildNotice),
      myServerSettingsPushTimer(std::make_unique<serverSettingsPushTimer>(*this, timers)),
      m_random(random), m_timers(timers) {}

// Defined here because the header only forward-declares serverSettingsPushTimer, and unique_ptr
// needs the complete type to delete it.
TQmessengerServer::~TQmessengerServer() = default;

bool TQmessengerServer::amServer() const {
    return TQNhasNodeFlag(m_node.myFlags(), QStringLiteral("s"));
}

std::optional<Dictionary> TQmessengerServer::getForwarding(const TQmessage& message) {
    if (!message.defined(kForward)) {
        return std::nullopt;
    }
    Dictionary forwardMap;
    const QString text = message.get(kForward).toText();
    // "s1:ann;bob/junk/s2:cy" gives s1 -> "ann;bob" and s2 -> "cy". An empty "forward" gives an
    // empty map, not nullopt.
    for (const QString& piece : text.split(u'/')) {
        const qsizetype colon = piece.indexOf(u':');
        if (colon >= 0) {
            forwardMap.setValue(piece.left(colon), piece.mid(colon + 1));
        }
    }
    return forwardMap;
}

QString TQmessengerServer::getForwarding(const QString& messageID, const QString& serverName) {
    // A changed stamp forces a new read even for the same ID. A message that was not found is
    // remembered too, as nullopt, until the store changes.
    if (m_lastForwarding.storeStamp != m_messages->stamp() ||
        m_lastForwarding.messageID != messageID) {
        const auto message = m_messages->getM(messageID);
        m_lastForwarding = {messageID, m_messages->stamp(),
                            message ? getForwarding(*message) : std::nullopt};
    }
    const auto& forwardMap = m_lastForwarding.forwardMap;
    return forwardMap ? getForwarding(*forwardMap, serverName) : QString();
}

QString TQmessengerServer::getForwarding(const TQmessage& message, const QString& serverName) {
    const auto forwardMap = getForwarding(message);
    return forwardMap ? getForwarding(*forwardMap, serverName) : QString();
}

QString TQmessengerServer::getForwarding(const Dictionary& forwardMap, const QString& serverName) {
    return forwardMap.hasKey(serverName) ? forwardMap.value(serverName).toText() : QString();
}

qint32 TQmessengerServer::hopCountOf(const TQmessage& message) {
    const double count = message.get(kHopCount).toNumber();
    // A peer cannot buy extra hops with a negative count, nor confuse the limit with a NaN.
    return std::isfinite(count) && count > 0 ? message.get(kHopCount).toInteger() : 0;
}

void TQmessengerServer::setMessageForwarding(TQmessage& message, const Dictionary& forwardMap) {
    reportFailures(QStringLiteral("TQmessengerServer:setMessageForwarding"), [&] {
        // Forwarding keys already on the message stay as they are in this case.
        if (forwardMap.count() == 0) {
            return;
        }
        // A message arriving with "hopCount" 2 leaves with 3; one without the key starts at 0.
        const qint32 hops = message.defined(kHopCount) ? hopCountOf(message) + 1 : 0;
        message.set(kHopCount, Variant(hops));
        QStringList entries;
        for (qsizetype i = 0; i < forwardMap.count(); ++i) {
            // Values must be joined texts by now, not the lists pushForForwarding builds: s1 ->
            // "ann;bob" and s2 -> "cy" become "s1:ann;bob/s2:cy".
            entries.append(forwardMap.keyAt(i) + u':' + forwardMap.valueAt(i).toText());
        }
        message.set(kForward, entries.join(u'/'));
    });
}

qint32 TQmessengerServer::getFolderAfterSendingServerMail(const TQmessage& message) {
    if (deleteServerMailAfterDelivery) {
        return 0;
    }
    return canReturnThisMailType(message.get(QStringLiteral("VKtype")).toText()) ? 2 : 0;
}

bool TQmessengerServer::isUsableName(const QString& name) {
    static const QString kSeparators = QStringLiteral(":/;");
    if (name.isEmpty()) {
        return false;
    }
    // Line breaks and tabs count as control characters; a space does not, so "ann lee" passes
    // while "a:b" fails.
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return kSeparators.contains(c) || c.category() == QChar::Other_Control;
    });
}

QString TQmessengerServer::replaceFirst(QString text, const QString& placeholder,
                                        const QString& value) {
    // Only one occurrence changes, and the inserted value is not searched again: "$1, $1" with
    // "ann" gives "ann, $1".
    const qsizetype at = text.indexOf(placeholder);
    return at < 0 ? text : text.replace(at, placeholder.size(), value);
}

// Order and duplicates are kept, so a result as long as the input means that every name passed;
// the rename handling relies on this.
QStringList TQmessengerServer::usableNames(const QStringList& names, const QString& what) {
    QStringList usable;
    for (const QString& name : names) {
        if (isUsableName(name)) {
            usable.append(name);
        } else {
            TQNlog(3, QStringLiteral("TQmessengerServer"),
                   QStringLiteral("Ignored the unusable name \"%1\" in %2")
                       .arg(stringUtilities::escapeForLog(name), what));
        }
    }
    return usable;
}

} // namespace pax

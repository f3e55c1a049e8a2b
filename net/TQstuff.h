#pragma once

#include "core/Variant.h"
#include "core/betaStuff.h"
#include "core/stringUtilities.h"

#include <QList>
#include <QString>

#include <memory>

namespace pax {

class logger;
class TQserializableFactory;

// The module values of the messaging layer. They are process-wide by nature (one log, one
// platform text); TQNresetNetworking puts them back as before start-up, for tests.

// Starts the messaging layer: TQNlog writes to theLog from now on (null: nowhere), the send size
// and the user colours are set, and the engine's record factory is made and registered. The
// caller keeps theLog alive while it is set. Returns the factory, so higher layers can plug in
// their record types.
std::shared_ptr<TQserializableFactory> TQNinitializeNetworking(logger* theLog);
void TQNresetNetworking();
// The owner of theLog lets it go: when it is the one TQNlog writes to, TQNlog writes nowhere.
void TQNforgetLog(const logger* theLog);

// Writes through the logger handed to TQNinitializeNetworking; nothing before that.
void TQNlog(qint32 level, const QString& source, const QString& text);
// Whether TQNlog writes an entry of this level: a caller on a busy path builds the text of a
// detail entry only when it does.
bool TQNlogs(qint32 level);

// The platform text carried in message headers and hello packets: always "" in this system.
QString TQNplatform();

// The values below are set by TQNinitializeNetworking; reading them before it stops a debug build.

// The send buffer size the connections ask their endpoints for: 0 until start-up, then 64000.
qint32 TQNbufferSendSize();

// The 21 user colours in their fixed order (two of them twice); empty until start-up.
const QList<Color>& TQNuserColorTable();
// The roster colour of a user name: the same on every call and every node, since it depends on
// the name's characters alone. Black while the colour table is empty.
Color TQNuserColorPickRandom(const QString& name);

// Whether a node's flag letters hold flag (found without letter case); "s" marks a server node.
bool TQNhasNodeFlag(const QString& flags, const QString& flag);

// Set by the network scanner when no usable local IP address was found.
bool TQNbadLocalIP();
void TQNsetBadLocalIP(bool bad);

// Logs at level 3 that a user name holding CR, LF, TAB or NUL (or none at all) was refused; the
// name is shown escaped.
void TQNlogRefusedName(const QString& source, const QString& name);

// Runs fn as handling of what a peer brought (a received message, a stored message of a peer's):
// a failure inside, a report included, ends only this handling. It is logged at level 3 under
// source as "<what()> failed: <reason>", escaped, and fallback is returned.
template <class T, class What, class Fn>
T TQNhandlePeerInput(const QString& source, What&& what, T fallback, Fn&& fn) {
    try {
        const betaStuff::PeerInputScope peerInput;
        return fn();
    } catch (const std::exception& failure) {
        TQNlog(3, source,
               what() + QStringLiteral(" failed: ") +
                   stringUtilities::escapeForLog(QString::fromUtf8(failure.what())));
        return fallback;
    }
}

} // namespace pax

#pragma once

#include <QString>

#include <memory>

namespace pax {

class logger;
class TQserializableFactory;

// The module values of the messaging layer. They are process-wide by nature (one log, one
// platform text); TQNresetNetworking puts them back as before start-up, for tests.

// Starts the messaging layer: TQNlog writes to theLog from now on (null: nowhere), and the
// engine's record factory is made and registered. The caller keeps theLog alive while it is set.
// Returns the factory, so higher layers can plug in their record types.
std::shared_ptr<TQserializableFactory> TQNinitializeNetworking(logger* theLog);
void TQNresetNetworking();

// Writes through the logger handed to TQNinitializeNetworking; nothing before that.
void TQNlog(qint32 level, const QString& source, const QString& text);

// The platform text carried in message headers and hello packets: always "" in this system.
QString TQNplatform();

// The send buffer size the connections ask their endpoints for.
qint32 TQNbufferSendSize();

// Set by the network scanner when no usable local IP address was found.
bool TQNbadLocalIP();
void TQNsetBadLocalIP(bool bad);

// Whether a name from a peer may enter: names become keys and record fields, so they never hold
// CR, LF, TAB or NUL.
bool TQNisPlainName(const QString& name);

// A peer's text made safe for one log line: control characters and backslashes are escaped.
QString TQNescapeForLog(const QString& peerText);

} // namespace pax

#pragma once

#include <QString>

namespace pax {

class TQsendConn;

// The owner of a send: told when a send connection starts and, once, how it finished. Send
// connections hold their client weakly: an owner that has gone hears nothing.
class TQsenderClient {
public:
    virtual ~TQsenderClient() = default;
    // error is "" when the destination accepted the message. connection is null for a message the
    // node delivered to its own receiver without a connection.
    virtual void TQsenderClientFinished(TQsendConn* connection, const QString& messageID,
                                        const QString& destinationName, const QString& error) = 0;
    virtual void TQsenderClientStarting(TQsendConn& connection, const QString& messageID,
                                        const QString& destinationName) = 0;
};

} // namespace pax

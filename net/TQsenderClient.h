#pragma once

#include <QString>
#include <QtGlobal>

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
    // The node aborts all its sends at once (as it closes): the reports of the sends that end
    // so come between true and false. A client may keep what they change in memory until false,
    // and sends nothing again for them meanwhile.
    virtual void TQsenderClientAllAborting(bool aborting) { Q_UNUSED(aborting); }
};

} // namespace pax

#pragma once

#include <QAbstractSocket>

namespace pax::socketError {

// The error codes endpoints and listeners report.
constexpr qint32 other = 100;
constexpr qint32 closed = 102;      // closed by the peer, by closeConnection, or lost
constexpr qint32 unreachable = 103; // refused, no such host or address, no route, timed out
constexpr qint32 noAnswer = 104;    // connected, but the reply did not come in time
constexpr qint32 addressInUse = 105;
constexpr qint32 notPermitted = 106;
constexpr qint32 outOfResources = 107;

// The code of a socket's failure. A failure to reach the peer counts as a loss once connected.
qint32 codeOf(QAbstractSocket::SocketError error, bool wasConnected);

// The codes of a plain socket's failures (an errno value), as the toolkit's sockets report them:
// making the socket, binding or listening, connecting.
qint32 ofCreation(int error);
qint32 ofBind(int error);
qint32 ofConnect(int error);

} // namespace pax::socketError

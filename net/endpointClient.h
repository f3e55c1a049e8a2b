#pragma once

#include <QtGlobal>

namespace pax {

class endpoint;

// Socket error codes reported by endpoints and listeners.
namespace socketError {
constexpr qint32 other = 100;
constexpr qint32 closed = 102;      // closed by the peer, by closeConnection, or lost
constexpr qint32 unreachable = 103; // refused, no such host, no route, timed out connecting
constexpr qint32 addressInUse = 105;
constexpr qint32 notPermitted = 106;
constexpr qint32 outOfResources = 107;
} // namespace socketError

// The receiver of an endpoint's events. Bytes that arrived before a close or an error are offered
// with endpointDataAvailable first; after a close or an error nothing more is reported.
class endpointClient {
public:
    virtual ~endpointClient() = default;

    virtual void endpointDisconnected(endpoint& source) = 0; // code 102
    virtual void endpointError(endpoint& source, qint32 code) = 0;
    virtual void endpointSendComplete(endpoint& source) = 0; // everything queued went out
    virtual void endpointDataAvailable(endpoint& source) = 0;
    virtual void endpointConnected(endpoint& source) = 0;
    virtual void endpointSendProgress(qint64 bytesSent, qint64 bytesLeft) = 0;
};

} // namespace pax

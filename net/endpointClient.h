#pragma once

#include <QtGlobal>

namespace pax {

class endpoint;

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

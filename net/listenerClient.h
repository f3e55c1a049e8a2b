#pragma once

#include <QtGlobal>

#include <memory>

namespace pax {

class endpoint;
class listener;

// The receiver of a listener's events: each accepted connection, and errors with their source,
// so that an owner can tell its own listener from another.
class listenerClient {
public:
    virtual ~listenerClient() = default;
    virtual void listenerClose() = 0;
    virtual void listenerBound() = 0;
    virtual void listenerNewConnection(std::shared_ptr<endpoint> connection) = 0;
    virtual void listenerError(qint32 code, listener& source) = 0;
};

} // namespace pax

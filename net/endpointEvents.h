#pragma once

#include "core/betaStuff.h"

#include <QString>

#include <exception>
#include <memory>

namespace pax {

class endpoint;
class endpointClient;

// What the TCP endpoints share in reporting their socket's events to their client.
namespace endpointEvents {

// Counts the handlers of a socket's events that are running.
class EventScope {
public:
    explicit EventScope(int& running) : m_running(running) { ++m_running; }
    ~EventScope() { --m_running; }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    int& m_running;
};

// Owns an endpoint that goes at once when its last owner lets go, or on the event loop while a
// handler of its socket's events runs (counted in running, a member of the endpoint): a socket
// must not go inside one of its own events.
template <class T>
std::shared_ptr<T> deletedOutsideItsEvents(T* made, const int& running) {
    return std::shared_ptr<T>(made, [running = &running](T* doomed) {
        if (*running > 0) {
            doomed->deleteLater();
        } else {
            delete doomed;
        }
    });
}

// Runs a handler of an endpoint's event; a failure inside it goes to failed. Every event
// carries, or leads to, what the peer sent.
template <class Action, class Failed>
void guarded(Action&& action, Failed&& failed) {
    const betaStuff::PeerInputScope peerInput;
    try {
        action();
    } catch (const std::exception& e) {
        failed(e);
    }
}

// Logs the failure at level 3 under location.
void logFailure(const std::exception& e, const QString& location);

// Tells the client the connection failed (code 100); a failure of the client's own is logged.
void reportFailure(endpoint& source, const std::shared_ptr<endpointClient>& client,
                   const QString& location);

// Tells the client how the connection ended: bytes still unread first, then the close (code
// 102) or the error, logged under the endpoint's label. client is the endpoint's own, looked at
// again at each step.
void reportEnd(endpoint& source, const std::shared_ptr<endpointClient>& client, qint32 code,
               bool unread);

} // namespace endpointEvents
} // namespace pax

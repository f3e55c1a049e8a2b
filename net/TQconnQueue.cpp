/*
 * Holds shared ownership of connections in a vector and finds them by object address, with a
 * linear search on each call.
 */
#include "net/TQconnQueue.h"

#include <algorithm>

namespace pax {

void TQconnQueue::add(std::shared_ptr<TQconn> connection) {
    // Null and already held connections are ignored, so remove has at most one entry to erase.
    if (connection && !contains(connection.get())) {
        m_connections.push_back(std::move(connection));
    }
}

bool TQconnQueue::remove(const TQconn* connection) {
    return std::erase_if(m_connections,
                         [connection](const auto& held) { return held.get() == connection; }) > 0;
}

bool TQconnQueue::contains(const TQconn* connection) const {
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [connection](const auto& held) { return held.get() == connection; });
}

} // namespace pax

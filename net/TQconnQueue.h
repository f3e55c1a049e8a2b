#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace pax {

class TQconn;

// The connections of one kind that have not ended (a node's send queue, a listening side's
// receive queue). The queue holds each connection until the connection leaves it.
class TQconnQueue {
public:
    void add(std::shared_ptr<TQconn> connection);
    // False when the queue did not hold the connection.
    bool remove(const TQconn* connection);
    bool contains(const TQconn* connection) const;
    qsizetype count() const { return qsizetype(m_connections.size()); }
    bool isEmpty() const { return m_connections.empty(); }
    // A copy, so a caller may end connections while walking it.
    std::vector<std::shared_ptr<TQconn>> connections() const { return m_connections; }

private:
    std::vector<std::shared_ptr<TQconn>> m_connections; // in the order they joined
};

} // namespace pax

#pragma once

#include "core/betaStuff.h"
#include "net/endpointClient.h"

#include <QString>

#include <exception>
#include <memory>

namespace pax {

class endpoint;
class TQconnQueue;
class TQnodeServices;

// The base of both connection ends. A connection is registered in its queue from its start until
// its conversation ends, which happens exactly once (deQueue): on the endpoint's close or error,
// on abort, or on a failure while handling one of its events. A failure ends this connection only
// and is logged at level 3. While it runs, the queue and the endpoint hold the connection, and the
// owner of the queue ends it before the node goes; once ended it never reaches its node again.
class TQconn : public endpointClient, public std::enable_shared_from_this<TQconn> {
public:
    ~TQconn() override;

    // Closes at once and ends the connection.
    virtual void abort();
    // An orderly close; the end comes with the endpoint's close event.
    void Close();

    bool isQueued() const { return m_queued; }
    const QString& nodeType() const { return m_nodeType; }
    const std::shared_ptr<endpoint>& conn() const { return m_conn; }
    // The last socket error other than a close; 0 while there was none.
    qint32 lastErr() const { return m_lastErr; }

    void endpointDisconnected(endpoint& source) override;
    void endpointError(endpoint& source, qint32 code) override;
    void endpointSendComplete(endpoint& source) override;
    void endpointDataAvailable(endpoint& source) override;
    void endpointConnected(endpoint& source) override;
    void endpointSendProgress(qint64 bytesSent, qint64 bytesLeft) override;

protected:
    explicit TQconn(TQnodeServices& node) : m_node(&node) {}

    // The node the connection works for while it runs; null once the conversation has ended.
    TQnodeServices* node() const { return m_node; }

    // Keeps the log source and the endpoint, and joins the queue. The connection must already be
    // owned by a shared_ptr.
    void Constructor(const QString& nodeType, std::shared_ptr<endpoint> conn,
                     std::shared_ptr<TQconnQueue> queue);
    // Detaches from the endpoint, leaves the queue and lets go of the node; a second call does
    // nothing.
    virtual void deQueue();

    // Runs action; a failure inside it ends this connection, logged under location. What the
    // peer sent never reaches the quitting reporter from here.
    template <class Action>
    void guarded(const QString& location, Action&& action) {
        const auto keep = weak_from_this().lock();
        const betaStuff::PeerInputScope peerInput;
        try {
            action();
        } catch (const std::exception& e) {
            failed(e, location);
        }
    }

private:
    void failed(const std::exception& e, const QString& location);

    TQnodeServices* m_node; // cut when the conversation ends
    QString m_nodeType;     // the source of the connection's log entries
    // The queue owns the connection, so the connection only refers back to it.
    std::weak_ptr<TQconnQueue> m_myQ;
    bool m_queued = false; // from joining the queue until the conversation ends
    std::shared_ptr<endpoint> m_conn;
    qint32 m_lastErr = 0;
};

} // namespace pax

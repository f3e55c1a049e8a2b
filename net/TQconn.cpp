/*
 * Runs the shared life of a connection: Constructor joins it to a queue, and abort, an endpoint
 * close, an endpoint error or a failure leads to deQueue, which ends it. Handlers that can end the
 * connection run inside guarded, so an exception arrives in failed instead of going up into the
 * endpoint. m_queued is the state they share: it tells whether there is still something to end.
 */
#include "net/TQconn.h"

#include "core/betaStuff.h"
#include "core/stringUtilities.h"
#include "net/TQconnQueue.h"
#include "net/TQstuff.h"
#include "net/endpoint.h"
#include "net/socketError.h"

namespace pax {

TQconn::~TQconn() = default;

void TQconn::Constructor(const QString& nodeType, std::shared_ptr<endpoint> conn,
                         std::shared_ptr<TQconnQueue> queue) {
    m_nodeType = nodeType;
    m_conn = std::move(conn);
    m_myQ = queue;
    // Without a queue m_queued stays false, so failed would log a failure and stop there.
    if (queue) {
        m_queued = true;
        // shared_from_this throws std::bad_weak_ptr when no shared_ptr owns the object yet, which
        // is why joining cannot happen in the C++ constructor.
        queue->add(shared_from_this());
    }
}

void TQconn::deQueue() {
    m_node = nullptr;
    if (m_conn) {
        m_conn->setClient(nullptr);
    }
    // Leaving the queue may drop the last owner but the caller's.
    if (std::exchange(m_queued, false)) {
        if (const auto queue = m_myQ.lock()) {
            queue->remove(this);
        }
    }
}

void TQconn::abort() {
    guarded(QStringLiteral("TQconn.abort"), [this] {
        QString text = QStringLiteral("aborting connection");
        if (m_conn) {
            text += QStringLiteral(" to ") + m_conn->getPrintableAddress();
        }
        TQNlog(6, m_nodeType, text);
        if (m_conn) {
            m_conn->abortConnection();
        }
        // Ends the connection here without waiting for a close event; should one have come during
        // abortConnection, m_queued is already false and the queue is not touched again.
        deQueue();
    });
}

void TQconn::Close() {
    guarded(QStringLiteral("TQconn.Close"), [this] {
        if (m_conn) {
            m_conn->closeConnection();
        }
    });
}

void TQconn::endpointDisconnected(endpoint& source) {
    guarded(QStringLiteral("TQconn.Disconnected"), [this, &source] {
        TQNlog(6, m_nodeType, QStringLiteral("disconnected from ") + source.getPrintableAddress());
        deQueue();
    });
}

void TQconn::endpointError(endpoint& source, qint32 code) {
    Q_UNUSED(source);
    guarded(QStringLiteral("TQconn.Error"), [this, code] {
        // Stored before deQueue, so an override of deQueue can already read it through lastErr().
        m_lastErr = code;
        if (code == socketError::unreachable) {
            TQNlog(6, m_nodeType, QStringLiteral("host unreachable"));
        } else {
            TQNlog(3, m_nodeType,
                   QStringLiteral("error: ") + stringUtilities::integerToString(code));
        }
        deQueue();
    });
}

void TQconn::endpointSendComplete(endpoint& source) {
    Q_UNUSED(source);
    TQNlog(6, m_nodeType, QStringLiteral("sendComplete"));
}

void TQconn::endpointDataAvailable(endpoint& source) {
    Q_UNUSED(source);
}

void TQconn::endpointConnected(endpoint& source) {
    Q_UNUSED(source);
    TQNlog(6, m_nodeType, QStringLiteral("connected"));
}

void TQconn::endpointSendProgress(qint64 bytesSent, qint64 bytesLeft) {
    Q_UNUSED(bytesSent);
    Q_UNUSED(bytesLeft);
}

void TQconn::failed(const std::exception& e, const QString& location) {
    TQNlog(3, location, betaStuff::reportText(e, location));
    if (!m_queued) {
        return;
    }
    // A socket error recorded earlier is more exact than "other", so it is kept.
    if (m_lastErr == 0) {
        m_lastErr = socketError::other;
    }
    try {
        if (m_conn) {
            m_conn->abortConnection();
        }
        deQueue();
    } catch (const std::exception& again) {
        TQNlog(3, location, betaStuff::reportText(again, location));
        // The qualified call bypasses an override that may just have thrown, so the base part
        // still detaches and leaves the queue.
        TQconn::deQueue();
    }
}

} // namespace pax

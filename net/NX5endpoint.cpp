/*
 * Turns the signals of one outgoing TCP socket into client calls. create wires the signals, open
 * starts the connect, and the handlers run the client's code through guarded, which turns an
 * exception into an aborted connection. Closes, socket errors and refused opens pass through
 * scheduleEnd, which queues end, which reports through Event_Error. Two flags steer this:
 * m_endScheduled lets the first code win while data events still flow, and m_ended stops writes,
 * data events and further ends.
 */
#include "net/NX5endpoint.h"

#include "core/randomGetter.h"
#include "core/stringUtilities.h"
#include "net/TQnetContext.h"
#include "net/TQstuff.h"
#include "net/endpointClient.h"
#include "net/endpointEvents.h"
#include "net/socketError.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <exception>
#include <utility>

namespace pax {

namespace {

QString addressText(const QHostAddress& address) {
    // The empty text makes getAddress fall back to the address given to create.
    if (address.isNull()) {
        return QString();
    }
    // A dual-stack socket shows IPv4 peers as mapped IPv6 addresses; peers know them as IPv4.
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

// A null or wildcard address names no interface, so open() then skips the bind and leaves the
// local address to the system.
bool isSpecific(const QHostAddress& address) {
    return !address.isNull() && address != QHostAddress::Any && address != QHostAddress::AnyIPv4 &&
           address != QHostAddress::AnyIPv6;
}

} // namespace

std::shared_ptr<NX5endpoint> NX5endpoint::create(std::shared_ptr<endpointClient> client,
                                                 const QString& address, qint32 port,
                                                 TQnetContext& context) {
    // Deleted at once where it may be, which spares the event loop a posted event per connection.
    auto* endpoint = new NX5endpoint(new QTcpSocket, context);
    auto made = endpointEvents::deletedOutsideItsEvents(endpoint, endpoint->m_inSocketSignal);
    // Held weakly, since a strong pointer to itself would keep the endpoint alive forever. The
    // handlers lock it while client code runs.
    made->m_self = made;
    made->m_client = std::move(client);
    made->m_address = address;
    made->m_port = port;
    made->m_bindAddress = context.bindAddress();
    // Peers are on the local network: asking the system's proxy settings for every connection
    // costs a lookup on another thread and never finds a proxy worth taking.
    made->m_socket->setProxy(QNetworkProxy::NoProxy);
    made->watchSocket();
    connect(made->m_socket, &QTcpSocket::connected, made.get(), &NX5endpoint::Event_Connected);
    return made;
}

NX5endpoint::NX5endpoint(QTcpSocket* socket, TQnetContext& context)
    : m_socket(socket),
      m_label(stringUtilities::doubleToString(context.myRandomGetter().getRandom(1000, 0))) {
    m_socket->setParent(this);
}

NX5endpoint::~NX5endpoint() {
    // The socket is a child, destroyed by the QObject base after this class's members are gone.
    // Closing then could emit signals into those dead members, so they are cut off first.
    disconnect(m_socket, nullptr, this, nullptr);
}

void NX5endpoint::watchSocket() {
    m_socket->setReadBufferSize(readBufferSize);
    connect(m_socket, &QTcpSocket::readyRead, this, &NX5endpoint::Event_DataAvailable);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &NX5endpoint::Event_SendProgress);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &NX5endpoint::socketFailed);
    // Qt emits this after errorOccurred when an error ends a connection; the code scheduled first
    // stands and this one is dropped.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        const endpointEvents::EventScope inSignal(m_inSocketSignal);
        scheduleEnd(socketError::closed);
    });
}

QByteArray NX5endpoint::Read(qint64 count) {
    return count > 0 ? m_socket->read(count) : QByteArray();
}

QByteArray NX5endpoint::ReadAll() {
    return m_socket->readAll();
}

void NX5endpoint::dowrite(const QByteArray& data) {
    // Bytes written after the end, or before open(), are dropped without an error.
    if (!m_ended && m_socket->isOpen()) {
        m_socket->write(data);
    }
}

void NX5endpoint::open() {
    if (m_ended || m_socket->state() != QAbstractSocket::UnconnectedState) {
        return;
    }
    // Checked before the cast to 16 bits below, where 65616 would silently become port 80.
    if (m_port <= 0 || m_port > 0xffff) {
        scheduleEnd(socketError::unreachable);
    } else if (isSpecific(m_bindAddress) && !m_socket->bind(m_bindAddress, 0)) {
        scheduleEnd(socketError::codeOf(m_socket->error(), false));
    } else {
        // Failures come back through scheduleEnd, and a connection made at once is reported from
        // the event loop: no event reaches the client inside this call.
        m_opening = true;
        m_socket->connectToHost(m_address, quint16(m_port));
        m_opening = false;
    }
}

QString NX5endpoint::getPrintableAddress() const {
    return getAddress();
}

qint64 NX5endpoint::getSpaceInOutputBuffer() const {
    return getMaxSendSize();
}

qint64 NX5endpoint::getAvailableDataLength() const {
    return m_socket->bytesAvailable();
}

void NX5endpoint::closeConnection() {
    // Qt sends the bytes still queued before it disconnects; the end then arrives through the
    // disconnected signal. In other states, such as while connecting, this does nothing.
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->disconnectFromHost();
    }
}

void NX5endpoint::setClient(std::shared_ptr<endpointClient> client) {
    m_client = std::move(client);
}

QString NX5endpoint::getAddress() const {
    const QString live = currentPeer();
    if (!live.isEmpty()) {
        return live;
    }
    return m_address;
}

qint64 NX5endpoint::getMaxSendSize() const {
    return maxSendSize;
}

void NX5endpoint::abortConnection() {
    // Set before the abort, because the abort can emit disconnected at once. scheduleEnd then
    // finds the end already made, so the client gets no report of an end it asked for itself.
    m_ended = true;
    m_socket->abort();
}

void NX5endpoint::Event_Connected() {
    const endpointEvents::EventScope inSignal(m_inSocketSignal);
    // By the time the queued call runs, open() has returned and cleared the flag, so it goes on to
    // the report.
    if (m_opening) {
        QMetaObject::invokeMethod(this, &NX5endpoint::Event_Connected, Qt::QueuedConnection);
        return;
    }
    guarded("NX5endpoint:Connected", [this] {
        // Kept after the connection is gone: a non-empty value tells socketFailed that the peer
        // had been reached.
        m_peerAddress = currentPeer();
        const QString source = m_label + QStringLiteral(" NX5endpoint:connected");
        TQNlog(6, source, QStringLiteral("connected to: ") + m_peerAddress);
        // The local copy keeps the client alive through the call even if it replaces itself with
        // setClient.
        if (const auto client = m_client) {
            client->endpointConnected(*this);
        } else {
            TQNlog(3, source, QStringLiteral("connected with nil client!!!"));
        }
    });
}

void NX5endpoint::Event_DataAvailable() {
    const endpointEvents::EventScope inSignal(m_inSocketSignal);
    if (m_ended) {
        return;
    }
    guarded("NX5endpoint:DataAvailable", [this] {
        if (const auto client = m_client) {
            client->endpointDataAvailable(*this);
        } else {
            TQNlog(3, m_label + QStringLiteral(" NX5endpoint:dataAvailable"),
                   QStringLiteral("Data available with nil client!!!"));
        }
    });
}

void NX5endpoint::Event_SendProgress(qint64 bytesWritten) {
    const endpointEvents::EventScope inSignal(m_inSocketSignal);
    guarded("NX5endpoint:sendProgress", [this, bytesWritten] {
        if (const auto client = m_client) {
            client->endpointSendProgress(bytesWritten, m_socket->bytesToWrite());
        }
    });
    // Looked at again after the progress call, in which the client may have written more or
    // aborted. Completion is reported only with nothing left to send.
    if (m_ended || m_socket->bytesToWrite() > 0) {
        return;
    }
    guarded("NX5endpoint:sendComplete", [this] {
        if (const auto client = m_client) {
            client->endpointSendComplete(*this);
        }
    });
}

void NX5endpoint::Event_Error(qint32 code) {
    endpointEvents::reportEnd(*this, m_client, code, m_socket->bytesAvailable() > 0);
}

void NX5endpoint::socketFailed(QAbstractSocket::SocketError error) {
    const endpointEvents::EventScope inSignal(m_inSocketSignal);
    // The second argument separates a failed connect from the loss of a connection that had been
    // made.
    scheduleEnd(socketError::codeOf(error, !m_peerAddress.isEmpty()));
}

void NX5endpoint::scheduleEnd(qint32 code) {
    if (m_ended || m_endScheduled) {
        return;
    }
    // m_ended stays false until the queued call runs, so data arriving in between still reaches
    // the client.
    m_endScheduled = true;
    QMetaObject::invokeMethod(
        this, [this, code] { end(code); }, Qt::QueuedConnection);
}

void NX5endpoint::end(qint32 code) {
    // An abort or a failed handler may have come between the scheduling and this call; the end is
    // then not reported again.
    if (m_ended) {
        return;
    }
    // Set before the report, so nothing the client does inside it can write or start a second end.
    m_ended = true;
    // Its last owner may let go inside: the endpoint then goes when this call is over.
    const std::shared_ptr<NX5endpoint> keep = m_self.lock();
    guarded("NX5endpoint:error", [this, code] { Event_Error(code); });
}

template <class Action>
void NX5endpoint::guarded(const char* location, Action&& action) {
    // Keeps the endpoint alive even when its last owner lets go inside the handler.
    const std::shared_ptr<NX5endpoint> keep = m_self.lock();
    endpointEvents::guarded(action, [this, location](const std::exception& e) {
        handlerFailed(e, m_label + u' ' + QLatin1String(location));
    });
}

void NX5endpoint::handlerFailed(const std::exception& e, const QString& location) {
    // A failure while handling a peer's connection ends that connection, never the program.
    endpointEvents::logFailure(e, location);
    // An exception from the end report itself stops here: it is logged, but the client is not
    // called again.
    if (m_ended) {
        return;
    }
    // As in abortConnection, set before the abort so that its signals schedule no end; the client
    // hears of the failure through reportFailure instead.
    m_ended = true;
    m_socket->abort();
    endpointEvents::reportFailure(*this, m_client, location);
}

QString NX5endpoint::currentPeer() const {
    const auto state = m_socket->state();
    // A closing socket may still be sending queued bytes and knows its peer, so it counts as live
    // here.
    if (state != QAbstractSocket::ConnectedState && state != QAbstractSocket::ClosingState) {
        return QString();
    }
    return addressText(m_socket->peerAddress());
}

} // namespace pax

#include "net/NX5listener.h"

#include "core/stringUtilities.h"
#include "net/NX5endpoint.h"
#include "net/TQnetContext.h"
#include "net/TQstuff.h"
#include "net/listenerClient.h"
#include "net/socketError.h"

#include <QNetworkInterface>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>

namespace pax {

namespace {

// What a connection waiting for its slot may have read for it: a byte, so that a peer that
// closes without sending is noticed, while one that sent its message and closed only its sending
// side stays, unread, until its turn.
constexpr qint64 kWaitingReadBuffer = 1;
// How soon a listener whose slots are all busy looks again for one that may make room.
constexpr int kRetryMilliseconds = 20;

QString peerOf(const QTcpSocket& socket) {
    bool isIPv4 = false;
    const quint32 ipv4 = socket.peerAddress().toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : socket.peerAddress().toString();
}

QString firstMachineAddress() {
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            return address.toString();
        }
    }
    return QString();
}

} // namespace

NX5listener::NX5listener(std::weak_ptr<listenerClient> client, qint32 port, TQnetContext& context)
    : m_client(std::move(client)), m_port(port), m_bindAddress(context.bindAddress()),
      m_context(context) {
    if (m_bindAddress.isNull()) {
        m_bindAddress = QHostAddress::AnyIPv4;
    }
    // Qt takes connections off the system's queue only as fast as they are handed out here, so
    // the ones beyond the limit wait in the system's queue.
    m_server.setMaxPendingConnections(1);
    m_server.setListenBacklogSize(listenBacklog);
    connect(&m_server, &QTcpServer::newConnection, this, &NX5listener::acceptPending);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &NX5listener::acceptPending);
    connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        Event_Error(socketError::codeOf(error, false));
    });
    startListening();
}

NX5listener::~NX5listener() {
    for (const Held& held : m_connected) {
        held.endpoint->setEndedHandler(nullptr);
    }
}

void NX5listener::setSlotPolicy(qsizetype maxPerAddress, MakeRoom makeRoom) {
    m_maxPerAddress = qBound<qsizetype>(1, maxPerAddress, maxConnected);
    m_makeRoom = std::move(makeRoom);
}

void NX5listener::stop() {
    m_server.close();
}

void NX5listener::startListening() {
    if (m_server.isListening()) {
        m_server.close();
    }
    const bool validPort = m_port >= 0 && m_port <= 0xffff;
    if (validPort && m_server.listen(m_bindAddress, quint16(m_port))) {
        throttle();
        return;
    }
    // Reported from the event loop, so the owner already holds the listener when it hears of it.
    const qint32 code =
        validPort ? socketError::codeOf(m_server.serverError(), false) : socketError::other;
    QMetaObject::invokeMethod(
        this, [this, code] { Event_Error(code); }, Qt::QueuedConnection);
}

QString NX5listener::getLocalIPaddress() const {
    if (m_bindAddress != QHostAddress::AnyIPv4 && m_bindAddress != QHostAddress::Any) {
        return m_bindAddress.toString();
    }
    return firstMachineAddress();
}

void NX5listener::starterGo() {
    startListening();
}

void NX5listener::acceptPending() {
    while (waitingCount() < maxWaiting && m_server.hasPendingConnections()) {
        takeWaiting(m_server.nextPendingConnection());
    }
    grantSlots();
    throttle();
}

void NX5listener::throttle() {
    // A stopped listener has no socket to pause or resume: the connections it still holds may
    // end long after it stopped.
    if (!m_server.isListening()) {
        return;
    }
    // Beyond the listener's queue, connections wait in the system's.
    if (waitingCount() >= maxWaiting) {
        m_server.pauseAccepting();
    } else {
        m_server.resumeAccepting();
    }
}

void NX5listener::takeWaiting(QTcpSocket* socket) {
    socket->setParent(this);
    socket->setReadBufferSize(kWaitingReadBuffer);
    const QString address = peerOf(*socket);
    if (waitingFrom(address) >= maxWaitingPerAddress) {
        TQNlog(5, QStringLiteral("NX5listener"),
               QStringLiteral("too many connections from ") + address +
                   QStringLiteral(", one refused"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A peer that gives up while it waits leaves the queue.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forgetWaiting(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { forgetWaiting(socket); });
    m_waiting.push_back(Waiting{socket, address});
}

void NX5listener::grantSlots() {
    while (connectedCount() < maxConnected) {
        // A peer that has begun to send goes before one that only holds a connection open.
        auto next = std::find_if(m_waiting.begin(), m_waiting.end(), [this](const Waiting& w) {
            return mayStart(w) && w.socket->bytesAvailable() > 0;
        });
        if (next == m_waiting.end()) {
            next = std::find_if(m_waiting.begin(), m_waiting.end(),
                                [this](const Waiting& w) { return mayStart(w); });
        }
        if (next == m_waiting.end()) {
            break;
        }
        const Waiting granted = *next;
        m_waiting.erase(next);
        startConnection(granted.socket, granted.address);
    }
    std::erase_if(m_waiting, [](const Waiting& waiting) { return waiting.socket.isNull(); });
    makeRoom();
}

bool NX5listener::mayStart(const Waiting& waiting) const {
    return waiting.socket && connectedFrom(waiting.address) < m_maxPerAddress;
}

void NX5listener::startConnection(QTcpSocket* socket, const QString& address) {
    disconnect(socket, nullptr, this, nullptr);
    auto endpoint = NX5endpoint::createAccepted(socket, m_client, m_context);
    QPointer<NX5listener> self(this);
    NX5endpoint* raw = endpoint.get();
    endpoint->setEndedHandler([self, raw] {
        if (self) {
            self->endpointEnded(raw);
        }
    });
    m_connected.push_back(Held{endpoint, address});
    endpoint->announce();
}

void NX5listener::makeRoom() {
    if (connectedCount() < maxConnected || !m_makeRoom) {
        return;
    }
    const bool someoneWaits = std::any_of(m_waiting.cbegin(), m_waiting.cend(),
                                          [this](const Waiting& w) { return mayStart(w); });
    if (!someoneWaits) {
        return;
    }
    // Oldest first; ending one changes the list, so it is walked as it was.
    const std::vector<Held> connected = m_connected;
    for (const Held& held : connected) {
        if (m_makeRoom(*held.endpoint)) {
            TQNlog(5, QStringLiteral("NX5listener"),
                   QStringLiteral("connection from ") + held.address +
                       QStringLiteral(" ended to make room"));
            return;
        }
    }
    // None may make room yet (too young, or past their header): look again soon, as nothing
    // else may happen meanwhile.
    if (!m_retry.isActive()) {
        m_retry.start(kRetryMilliseconds);
    }
}

qsizetype NX5listener::connectedFrom(const QString& address) const {
    return std::count_if(m_connected.cbegin(), m_connected.cend(),
                         [&address](const Held& held) { return held.address == address; });
}

qsizetype NX5listener::waitingFrom(const QString& address) const {
    return std::count_if(m_waiting.cbegin(), m_waiting.cend(), [&address](const Waiting& waiting) {
        return waiting.socket && waiting.address == address;
    });
}

void NX5listener::forgetWaiting(QTcpSocket* socket) {
    std::erase_if(m_waiting, [socket](const Waiting& waiting) { return waiting.socket == socket; });
    socket->deleteLater();
    throttle();
}

void NX5listener::endpointEnded(NX5endpoint* ended) {
    std::erase_if(m_connected, [ended](const Held& held) { return held.endpoint.get() == ended; });
    QMetaObject::invokeMethod(this, &NX5listener::acceptPending, Qt::QueuedConnection);
}

void NX5listener::Event_Error(qint32 code) {
    TQNlog(3, QStringLiteral("NX5listener"),
           QStringLiteral("error: ") + stringUtilities::integerToString(code));
    if (const auto client = m_client.lock()) {
        client->listenerError(code, *this);
    }
}

} // namespace pax

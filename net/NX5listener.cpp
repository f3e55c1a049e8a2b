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
    connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        Event_Error(socketError::codeOf(error, false));
    });
    startListening();
}

NX5listener::~NX5listener() {
    for (const auto& endpoint : m_connected) {
        endpoint->setEndedHandler(nullptr);
    }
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
        if (connectedCount() >= maxConnected) {
            m_server.pauseAccepting();
        }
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
    while (connectedCount() < maxConnected && m_server.hasPendingConnections()) {
        QTcpSocket* socket = m_server.nextPendingConnection();
        auto endpoint = NX5endpoint::createAccepted(socket, m_client, m_context);
        QPointer<NX5listener> self(this);
        NX5endpoint* raw = endpoint.get();
        endpoint->setEndedHandler([self, raw] {
            if (self) {
                self->endpointEnded(raw);
            }
        });
        m_connected.push_back(endpoint);
        endpoint->announce();
    }
    if (connectedCount() >= maxConnected) {
        m_server.pauseAccepting();
    }
}

void NX5listener::endpointEnded(NX5endpoint* ended) {
    std::erase_if(m_connected, [ended](const auto& endpoint) { return endpoint.get() == ended; });
    if (connectedCount() < maxConnected) {
        m_server.resumeAccepting();
        QMetaObject::invokeMethod(this, &NX5listener::acceptPending, Qt::QueuedConnection);
    }
}

void NX5listener::Event_Error(qint32 code) {
    TQNlog(3, QStringLiteral("NX5listener"),
           QStringLiteral("error: ") + stringUtilities::integerToString(code));
    if (const auto client = m_client.lock()) {
        client->listenerError(code, *this);
    }
}

} // namespace pax

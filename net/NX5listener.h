#pragma once

#include "core/starter.h"
#include "net/listener.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <memory>
#include <vector>

namespace pax {

class NX5endpoint;
class listenerClient;
class TQnetContext;

// The TCP listener on the node port. It listens from its construction, on the context's bind
// address. Every accepted connection becomes an NX5endpoint announced to the client (not to the
// listener); while maxConnected of them are open, further connections wait until one ends.
// Errors, a failed start among them, are logged and reported to the client from the event loop;
// the listener never restarts by itself. The context must outlive the listener.
class NX5listener : public QObject, public listener, public starterClient {
public:
    static constexpr qsizetype maxConnected = 10;
    // Connections the system queues for us beyond those; a burst of senders waits there instead
    // of being turned away and retrying a second later.
    static constexpr int listenBacklog = 1024;

    NX5listener(std::weak_ptr<listenerClient> client, qint32 port, TQnetContext& context);
    ~NX5listener() override;

    void stop() override;
    // Listens (again) on the current port.
    void startListening() override;
    // The bind address when it names one; otherwise the machine's first IPv4 address that is not
    // a loopback address ("" when there is none).
    QString getLocalIPaddress() const override;
    void starterGo() override;

    void setPort(qint32 port) { m_port = port; }
    qint32 port() const { return m_port; }
    void setClient(std::weak_ptr<listenerClient> client) { m_client = std::move(client); }
    bool isListening() const { return m_server.isListening(); }
    // The port actually listened on (the system's choice when the port is 0).
    quint16 serverPort() const { return m_server.serverPort(); }
    qsizetype connectedCount() const { return qsizetype(m_connected.size()); }

private:
    void acceptPending();
    void endpointEnded(NX5endpoint* ended);
    void Event_Error(qint32 code);

    QTcpServer m_server;
    std::weak_ptr<listenerClient> m_client;
    qint32 m_port;
    QHostAddress m_bindAddress;
    TQnetContext& m_context;
    std::vector<std::shared_ptr<NX5endpoint>> m_connected; // accepted and not yet ended
};

} // namespace pax

#pragma once

#include "net/listener.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace pax {

class NX5endpoint;
class endpoint;
class listenerClient;
class TQnetContext;

// The TCP listener on the node port. It listens from its construction, on the context's bind
// address. Every accepted connection becomes an NX5endpoint announced to the client (not to the
// listener) once it gets one of maxConnected slots (one that has begun to send first); one peer
// address holds at most maxPerAddress of them. A connection waits for its slot unread, in the
// listener's queue (at most maxWaitingPerAddress of one address, the newest beyond are refused) or,
// while that holds maxWaiting, in the system's. When every slot is taken and a connection waits,
// the owner is asked to end the oldest connection that may make room. Errors, a failed start among
// them, are logged and reported to the client from the event loop; the listener never restarts by
// itself. The context must outlive the listener.
class NX5listener : public QObject, public listener {
public:
    static constexpr qsizetype maxConnected = 10;
    // Connections the system queues for us beyond those; a burst of senders waits there instead
    // of being turned away and retrying a second later.
    static constexpr int listenBacklog = 1024;
    static constexpr qsizetype maxWaiting = 64;
    static constexpr qsizetype maxWaitingPerAddress = 16;
    NX5listener(std::weak_ptr<listenerClient> client, qint32 port, TQnetContext& context);
    ~NX5listener() override;

    void stop() override;
    // Listens (again) on the current port.
    void startListening() override;
    // The bind address when it names one; otherwise the machine's first IPv4 address that is not
    // a loopback address ("" when there is none).
    QString getLocalIPaddress() const override;
    void starterGo() override;

    void setPort(qint32 port) override { m_port = port; }
    qint32 port() const { return m_port; }
    void setClient(std::weak_ptr<listenerClient> client) { m_client = std::move(client); }
    bool isListening() const override { return m_server.isListening(); }
    // The port actually listened on (the system's choice when the port is 0).
    quint16 serverPort() const { return m_server.serverPort(); }
    qsizetype connectedCount() const { return qsizetype(m_connected.size()); }
    qsizetype waitingCount() const { return qsizetype(m_waiting.size()); }
    void setSlotPolicy(qsizetype maxPerAddress, MakeRoom makeRoom) override;

private:
    struct Held {
        std::shared_ptr<NX5endpoint> endpoint;
        QString address;
    };
    struct Waiting {
        QPointer<QTcpSocket> socket;
        QString address;
    };

    void acceptPending();
    // Pauses accepting while the waiting connections fill the listener's queue, else resumes.
    void throttle();
    void takeWaiting(QTcpSocket* socket);
    void grantSlots();
    bool mayStart(const Waiting& waiting) const;
    void startConnection(QTcpSocket* socket, const QString& address);
    void makeRoom();
    qsizetype connectedFrom(const QString& address) const;
    qsizetype waitingFrom(const QString& address) const;
    void forgetWaiting(QTcpSocket* socket);
    void endpointEnded(NX5endpoint* ended);
    void Event_Error(qint32 code);

    QTcpServer m_server;
    std::weak_ptr<listenerClient> m_client;
    qint32 m_port;
    QHostAddress m_bindAddress;
    TQnetContext& m_context;
    std::vector<Held> m_connected;  // announced and not yet ended, oldest first
    std::vector<Waiting> m_waiting; // accepted, waiting for a slot, oldest first; owned
    qsizetype m_maxPerAddress = maxConnected;
    MakeRoom m_makeRoom;
    QTimer m_retry;
};

} // namespace pax

#pragma once

#include "net/listener.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace pax {

class NX5plainEndpoint;
class endpoint;
class listenerClient;
class TQnetContext;

// The TCP listener on the node port, on a plain non-blocking socket. It listens from its
// construction, on the context's bind address. Every accepted connection becomes a plain-socket
// endpoint (NX5plainEndpoint::adopt) announced to the client (not to the
// listener) once it gets one of maxConnected slots (one that has begun to send first); one peer
// address holds at most maxPerAddress of them. A connection waits for its slot unread, in the
// listener's queue (at most maxWaitingPerAddress of one address, the newest beyond are refused) or,
// while that holds maxWaiting (or what the slot policy says), in the system's. When every slot is
// taken and a connection waits, the owner is asked to end the oldest connection that may make room.
// Beyond those, shortLanes slots are kept for short messages from addresses that hold no slot at
// all, taken first by the addresses that used the least slot time lately and among those by the
// newest connection; the owner ends such a connection soon (isShortLane), so peers that hold every
// other slot by the rules cannot keep a ping waiting. Running out of file descriptors while
// accepting leaves the connection waiting in the system's queue and is only logged; other errors, a
// failed start among them, are logged and reported to the client from the event loop; the listener
// never restarts by itself. The context must outlive the listener.
class NX5listener : public QObject, public listener {
public:
    static constexpr qsizetype maxConnected = 10;
    // Connections the system queues for us beyond those; a burst of senders waits there instead
    // of being turned away and retrying a second later.
    static constexpr int listenBacklog = 1024;
    static constexpr qsizetype maxWaiting = 64;
    static constexpr qsizetype maxWaitingPerAddress = 16;
    static constexpr qsizetype shortLanes = 2;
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
    bool isListening() const override { return m_listening >= 0; }
    // The port actually listened on (the system's choice when the port is 0).
    quint16 serverPort() const { return m_listeningPort; }
    qsizetype connectedCount() const { return qsizetype(m_connected.size()); }
    qsizetype waitingCount() const { return qsizetype(m_waiting.size()); }
    qsizetype shortLaneCount() const { return qsizetype(m_shortLane.size()); }
    void setSlotPolicy(qsizetype maxPerAddress, qsizetype maxWaiting, MakeRoom makeRoom) override;
    bool isShortLane(const endpoint& connection) const override;

private:
    struct Held {
        std::shared_ptr<NX5plainEndpoint> endpoint;
        QString address;
        qint64 since = 0; // m_age when it got its slot
    };
    // Owns its descriptor and the notifier that watches it for a first byte or the peer's close.
    struct Waiting {
        int descriptor = -1;
        QSocketNotifier* watch = nullptr;
        QString address;
        qint64 since = 0;  // m_age when it began to wait
        bool sent = false; // the peer has begun to send
    };
    // The slot time an address used lately, in milliseconds, halving every usageHalfLife.
    struct Usage {
        double milliseconds = 0;
        qint64 at = 0; // m_age when it was last brought up to date
        double now(qint64 age) const;
    };

    qint32 openListening();
    void closeListening();
    void acceptPending();
    // Whether accepting goes on after the failure.
    bool acceptFailed(int error);
    // Pauses accepting while the waiting connections fill the listener's queue, else resumes.
    void throttle();
    void takeWaiting(int descriptor, const QString& address);
    void waitingReadable(int descriptor);
    void grantSlots();
    void grantShortLanes();
    // Lower first: a short message's worth of slot time or less counts as none.
    qint64 usageClass(const QString& address) const;
    void noteUsage(const Held& ended);
    bool mayStart(const Waiting& waiting) const;
    void startConnection(const Waiting& granted, bool shortLane);
    void makeRoom();
    qsizetype connectedFrom(const QString& address) const;
    qsizetype waitingFrom(const QString& address) const;
    void forgetWaiting(int descriptor);
    void endpointEnded(NX5plainEndpoint* ended);
    void Event_Error(qint32 code);

    int m_listening = -1;                   // the listening socket's descriptor
    QSocketNotifier* m_accepting = nullptr; // a child, while listening
    quint16 m_listeningPort = 0;
    std::weak_ptr<listenerClient> m_client;
    qint32 m_port;
    QHostAddress m_bindAddress;
    TQnetContext& m_context;
    std::vector<Held> m_connected;  // announced and not yet ended, oldest first
    std::vector<Held> m_shortLane;  // the same in the slots kept for short messages
    std::vector<Waiting> m_waiting; // accepted, waiting for a slot, oldest first; owned
    QHash<QString, Usage> m_usage;  // by address, for the addresses that held slots lately
    QElapsedTimer m_age;
    qsizetype m_maxPerAddress = maxConnected;
    qsizetype m_maxWaiting = maxWaiting;
    MakeRoom m_makeRoom;
    QTimer m_retry;
    QTimer m_acceptRetry; // accepting failed: it waits for this
};

} // namespace pax

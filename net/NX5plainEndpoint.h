#pragma once

#include "net/endpoint.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace pax {

class endpointClient;
class listenerClient;
class TQnetContext;

// A TCP endpoint on a plain non-blocking socket watched by two notifiers: the outgoing one to a
// peer named by an IPv4 address, and the one of every connection a listener accepted. A
// connection costs the system calls it needs and hardly any wake-up of the event loop. It reports
// as NX5endpoint does, under the same log sources: events only from the event loop, the close or
// error once, after any unread bytes were offered; a failure raised while handling an event ends
// that connection only and is logged at level 3. A write goes to the system at once, so a reply
// reaches a peer that closed its sending side; its progress is reported from the event loop. Once
// its last owner lets go it is deleted at once, or on the event loop when that happens inside one
// of its socket's events.
class NX5plainEndpoint : public QObject, public endpoint {
public:
    // Whether an endpoint of this kind serves the address from the context's bind address.
    static bool serves(const QString& address, const TQnetContext& context);
    // An endpoint for the address and port; it connects on open().
    static std::shared_ptr<NX5plainEndpoint> create(std::shared_ptr<endpointClient> client,
                                                    const QString& address, qint32 port,
                                                    TQnetContext& context);
    // The endpoint of a connection a listener accepted: it takes over the connected descriptor
    // and, when given, the notifier that watched it for reading. announce() tells the listener's
    // client of it.
    static std::shared_ptr<NX5plainEndpoint> adopt(int descriptor, QSocketNotifier* readable,
                                                   const QString& peer,
                                                   std::weak_ptr<listenerClient> listener,
                                                   TQnetContext& context);
    ~NX5plainEndpoint() override;

    QByteArray Read(qint64 count) override;
    QByteArray ReadAll() override;
    void dowrite(const QByteArray& data) override;
    void open() override;
    QString getPrintableAddress() const override;
    qint64 getSpaceInOutputBuffer() const override;
    qint64 getAvailableDataLength() const override;
    void closeConnection() override;
    void setClient(std::shared_ptr<endpointClient> client) override;
    QString getAddress() const override;
    qint64 getMaxSendSize() const override;
    void abortConnection() override;
    QString label() const override { return m_label; }

    // Tells the listener's client of the accepted connection.
    void announce();
    // Called once when the connection has ended, however it ended (the listener counts them).
    void setEndedHandler(std::function<void()> handler);

private:
    enum class State { idle, connecting, connected, closed };

    NX5plainEndpoint(TQnetContext& context);
    static std::shared_ptr<NX5plainEndpoint> make(const QString& address, TQnetContext& context);
    qint32 startConnecting();
    void socketWritable();
    void socketReadable();
    void connectionMade();
    void watchReading(QSocketNotifier* readable);
    void sendNow();
    void wantWritable();
    void flush();
    void reportSent();
    void readArrived();
    void afterReadEvent();
    void closeSocket();
    void scheduleEnd(qint32 code);
    void end(qint32 code);
    void markEnded();
    template <class Action>
    void guarded(const char* location, Action&& action);

    std::weak_ptr<NX5plainEndpoint> m_self;
    std::shared_ptr<endpointClient> m_client;
    QString m_label;
    QString m_address; // as given
    QHostAddress m_peer;
    QString m_peerText; // the peer's address as a connected socket names it
    qint32 m_port = 0;
    QHostAddress m_bindAddress;
    int m_fd = -1;
    State m_state = State::idle;
    QSocketNotifier* m_writable = nullptr; // children, while the socket is open
    QSocketNotifier* m_readable = nullptr;
    QByteArray m_in;
    QByteArray m_out;
    qint64 m_sentUnreported = 0; // written to the system, progress not reported yet
    bool m_closeWhenWritten = false;
    bool m_endScheduled = false;
    bool m_ended = false;
    int m_inSocketEvent = 0;                  // handlers of the notifiers' events running
    std::weak_ptr<listenerClient> m_listener; // an accepted endpoint's
    std::function<void()> m_endedHandler;
};

} // namespace pax

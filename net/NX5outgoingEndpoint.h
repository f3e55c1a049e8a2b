#pragma once

#include "net/endpoint.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace pax {

class endpointClient;
class TQnetContext;

// The outgoing TCP endpoint to a peer named by an IPv4 address, on a plain non-blocking socket
// watched by two notifiers: a connection costs the system calls it needs and hardly any wake-up
// of the event loop. It reports as NX5endpoint does, under the same log sources: events only
// from the event loop, the close or error once, after any unread bytes were offered; a failure
// raised while handling an event ends that connection only and is logged at level 3. Once its
// last owner lets go it is deleted at once, or on the event loop when that happens inside one of
// its socket's events.
class NX5outgoingEndpoint : public QObject, public endpoint {
public:
    // Whether an endpoint of this kind serves the address from the context's bind address.
    static bool serves(const QString& address, const TQnetContext& context);
    // An endpoint for the address and port; it connects on open().
    static std::shared_ptr<NX5outgoingEndpoint> create(std::shared_ptr<endpointClient> client,
                                                       const QString& address, qint32 port,
                                                       TQnetContext& context);
    ~NX5outgoingEndpoint() override;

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

private:
    enum class State { idle, connecting, connected, closed };

    NX5outgoingEndpoint(TQnetContext& context);
    qint32 startConnecting();
    void socketWritable();
    void socketReadable();
    void connectionMade();
    void flush();
    void readArrived();
    void closeSocket();
    void scheduleEnd(qint32 code);
    void end(qint32 code);
    template <class Action>
    void guarded(const char* location, Action&& action);

    std::weak_ptr<NX5outgoingEndpoint> m_self;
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
    bool m_closeWhenWritten = false;
    bool m_endScheduled = false;
    bool m_ended = false;
    int m_inSocketEvent = 0; // handlers of the notifiers' events running
};

} // namespace pax

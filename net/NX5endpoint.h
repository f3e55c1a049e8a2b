#pragma once

#include "net/endpoint.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>

#include <memory>

class QTcpSocket;

namespace pax {

class endpointClient;
class TQnetContext;

// The outgoing TCP endpoint on the toolkit's socket, for the addresses NX5plainEndpoint does
// not serve. Its socket's events become endpointClient calls. The close or error that ends a
// connection is reported once, always from the event loop (never inside the call that caused it),
// and after any bytes still unread were offered. A failure raised while handling an event ends
// that connection only and is logged at level 3.
// Made only through create: once its last owner lets go, it is deleted at once unless a signal of
// its socket is being handled (then on the event loop), so an owner may drop it from inside one of
// its events.
class NX5endpoint : public QObject, public endpoint {
public:
    static constexpr qint64 maxSendSize = 128000;
    // Received bytes Qt keeps for a reader at most; the peer waits while they are not read.
    static constexpr qint64 readBufferSize = 1024 * 1024;

    // An outgoing endpoint for the address and port; it connects on open().
    static std::shared_ptr<NX5endpoint> create(std::shared_ptr<endpointClient> client,
                                               const QString& address, qint32 port,
                                               TQnetContext& context);
    ~NX5endpoint() override;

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
    NX5endpoint(QTcpSocket* socket, TQnetContext& context);
    void watchSocket();

    void Event_Connected();
    void Event_DataAvailable();
    void Event_SendProgress(qint64 bytesWritten);
    void Event_Error(qint32 code);
    void socketFailed(QAbstractSocket::SocketError error);
    void scheduleEnd(qint32 code);
    void end(qint32 code);
    template <class Action>
    void guarded(const char* location, Action&& action);
    void handlerFailed(const std::exception& e, const QString& location);
    QString currentPeer() const;

    QTcpSocket* m_socket; // owned as a child
    std::weak_ptr<NX5endpoint> m_self;
    std::shared_ptr<endpointClient> m_client;
    QString m_label;
    QString m_address; // as given for an outgoing endpoint
    qint32 m_port = 0;
    QHostAddress m_bindAddress;
    QString m_peerAddress;    // the last peer address seen while connected
    bool m_opening = false;   // inside open()'s connect
    int m_inSocketSignal = 0; // handlers of the socket's signals running
    bool m_endScheduled = false;
    bool m_ended = false;
};

} // namespace pax

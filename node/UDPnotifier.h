#pragma once

#include "net/UDPnotifierService.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include <memory>

namespace pax {

class helloPacket;
class networkInformation;
class TQnetContext;
class TQnode;
class UDPnotifierClient;

// The node's datagram socket for "hello" and "bye" (node/FORMATS.md). It receives on any IPv4
// address of the node port, shared with other sockets of the machine, so every node on it hears a
// broadcast; it sends from the context's bind address when there is one, so peers see the node's
// own address as the source. A received "hello" records the sender and pings it; a "bye" records
// it as gone. The node and the context must outlive the notifier.
class UDPnotifier : public QObject, public UDPnotifierService {
public:
    static inline const QString kHello = QStringLiteral("hello");
    static inline const QString kBye = QStringLiteral("bye");

    // Binds at once; a failure is reported to the client from the event loop.
    UDPnotifier(std::weak_ptr<UDPnotifierClient> client, TQnode& node,
                std::shared_ptr<const networkInformation> network, TQnetContext& context);
    ~UDPnotifier() override;

    void sendHello() override;
    void sendGoodbye() override;
    void close() override;

    void sendPacket(const QString& type);
    QByteArray buildDataPacket(const QString& type) const;
    // Merges one received datagram from the dotted IPv4 address.
    void handleData(const QByteArray& data, const QString& address);

private:
    void bind(const QHostAddress& sendFrom);
    void Event_DataAvailable();
    void Event_Error(QUdpSocket& socket);
    void reportError(qint32 code);
    void handleHello(const helloPacket& packet, const QString& address);
    void handleBye(const helloPacket& packet, const QString& address);

    std::weak_ptr<UDPnotifierClient> m_client;
    TQnode& m_sender;
    std::shared_ptr<const networkInformation> m_network; // where broadcasts go
    QUdpSocket m_receiver;
    std::unique_ptr<QUdpSocket> m_boundSender; // only with a bind address; else m_receiver sends
    bool m_closed = false;
};

} // namespace pax

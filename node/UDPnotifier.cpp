/*
 * Announces the node by broadcast on the node port and merges what peers announce into the node's
 * directory. Outgoing, sendPacket builds the datagram and writes it to the network's broadcast
 * address. Incoming, readyRead leads to handleData, which checks the packet and its name before
 * handleHello or handleBye updates the directory. Socket errors reach the client by way of the
 * event loop. Once close has set m_closed, waiting datagrams are no longer read and errors no
 * longer reported, and nothing here clears the flag again.
 */
#include "node/UDPnotifier.h"

#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "net/TQnetContext.h"
#include "net/TQstuff.h"
#include "net/UDPnotifierClient.h"
#include "net/socketError.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/UDPdatagram.h"
#include "node/discoverySighting.h"
#include "node/networkInformation.h"
#include "node/peerInputGuard.h"

#include <QNetworkDatagram>

namespace pax {

namespace {

const QString kSource = QStringLiteral("UDPnotifer"); // spelled so in every log line

// The name comes out of a peer's datagram, so it is escaped before it enters the log.
QString sightingText(const QString& type, const helloPacket& packet, const QString& address) {
    return type + QStringLiteral(" from ") + stringUtilities::escapeForLog(packet.name()) + u'(' +
           address + u')';
}

} // namespace

UDPnotifier::UDPnotifier(std::weak_ptr<UDPnotifierClient> client, TQnode& node,
                         std::shared_ptr<const networkInformation> network, TQnetContext& context)
    : m_client(std::move(client)), m_sender(node), m_network(std::move(network)) {
    reportFailures(QStringLiteral("UDPnotifier"), [&] { bind(context.bindAddress()); });
}

UDPnotifier::~UDPnotifier() = default;

void UDPnotifier::bind(const QHostAddress& sendFrom) {
    // Both signals are connected before the bind, so that an error from the bind itself already
    // reaches Event_Error.
    connect(&m_receiver, &QUdpSocket::readyRead, this, &UDPnotifier::Event_DataAvailable);
    connect(&m_receiver, &QUdpSocket::errorOccurred, this, [this] { Event_Error(m_receiver); });
    const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    if (!m_receiver.bind(QHostAddress::AnyIPv4, quint16(m_sender.port()), mode)) {
        return; // the error event reports it
    }
    if (sendFrom.isNull()) {
        return;
    }
    m_boundSender = std::make_unique<QUdpSocket>();
    QUdpSocket& boundSender = *m_boundSender;
    connect(&boundSender, &QUdpSocket::errorOccurred, this,
            [this, &boundSender] { Event_Error(boundSender); });
    // Port 0 lets the system pick a free one. Receivers do not depend on it, since handleData is
    // given only the sender's address.
    boundSender.bind(sendFrom, 0);
}

void UDPnotifier::sendHello() {
    reportFailures(QStringLiteral("sendHello"), [this] { sendPacket(kHello); });
}

void UDPnotifier::sendGoodbye() {
    reportFailures(QStringLiteral("sendGoodbye"), [this] { sendPacket(kBye); });
}

void UDPnotifier::close() {
    // Set before the sockets close, so an error raised by closing, or one already queued, is
    // dropped in reportError.
    m_closed = true;
    m_receiver.close();
    if (m_boundSender) {
        m_boundSender->close();
    }
}

void UDPnotifier::sendPacket(const QString& type) {
    reportFailures(QStringLiteral("sendPacket"), [&] {
        const QHostAddress address = m_network->broadcastAddress();
        QUdpSocket& socket = m_boundSender ? *m_boundSender : m_receiver;
        socket.writeDatagram(buildDataPacket(type), address, quint16(m_sender.port()));
        TQNlog(6, kSource,
               QStringLiteral("sending ") + type + QStringLiteral(" to  ") + address.toString());
    });
}

// The packet is made from the node afresh at each call, not kept between sends.
QByteArray UDPnotifier::buildDataPacket(const QString& type) const {
    return reportFailures(QStringLiteral("buildDataPacket"), QByteArray(),
                          [&] { return UDPdatagram::build(type, helloPacket(m_sender)); });
}

void UDPnotifier::Event_DataAvailable() {
    // Every datagram waiting now is handled in this one event, in the order it came.
    while (!m_closed && m_receiver.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_receiver.receiveDatagram();
        if (datagram.isValid()) {
            handleData(datagram.data(), datagram.senderAddress().toString());
        }
    }
}

void UDPnotifier::handleData(const QByteArray& data, const QString& address) {
    guardPeerInput(QStringLiteral("UDPnotifier.handleData"), [&] {
        const auto datagram = UDPdatagram::parse(data);
        if (!datagram) {
            return;
        }
        if (!datagram->packet.isValid()) {
            TQNlog(6, kSource, QStringLiteral("invalid packet from ") + address);
            return;
        }
        if (textEquals(datagram->packet.name(), m_sender.myname())) {
            return; // our own broadcast, or a peer of the same name
        }
        // The type must match exactly, unlike the name above, which goes through textEquals; any
        // other type is ignored without a log line.
        if (datagram->type == kHello) {
            handleHello(datagram->packet, address);
        } else if (datagram->type == kBye) {
            handleBye(datagram->packet, address);
        }
    });
}

void UDPnotifier::handleHello(const helloPacket& packet, const QString& address) {
    TQdestinationList* directory = m_sender.destinationList();
    if (!directory) {
        return;
    }
    // A sender held elsewhere is not recorded at this address, yet the ping below still goes out
    // to it.
    if (!discoverySighting::isHeldElsewhere(*directory, packet.name(), address, true)) {
        directory->addTCPIP(packet, address, true);
        directory->saveSoon();
    }
    const QString label = m_sender.sendDiscoveryPing(address);
    // The label is empty when sendDiscoveryPing held the ping back; the line is then logged under
    // kSource alone.
    TQNlog(6, label.isEmpty() ? kSource : label + u' ' + kSource,
           sightingText(kHello, packet, address));
}

// Here a sender held elsewhere ends the matter: its entry stays as it is and nothing is saved or
// logged. A "bye" is not answered with a ping.
void UDPnotifier::handleBye(const helloPacket& packet, const QString& address) {
    TQdestinationList* directory = m_sender.destinationList();
    if (!directory ||
        discoverySighting::isHeldElsewhere(*directory, packet.name(), address, false)) {
        return;
    }
    directory->addTCPIP(packet, address, false);
    directory->saveSoon();
    TQNlog(6, kSource, sightingText(kBye, packet, address));
}

void UDPnotifier::Event_Error(QUdpSocket& socket) {
    // Read now, because the socket's error may have changed by the time the queued call runs. With
    // this as its context object, Qt discards the call if the notifier is destroyed first.
    const qint32 code = socketError::codeOf(socket.error(), false);
    // Reported from the event loop: the client may drop this notifier in its call.
    QMetaObject::invokeMethod(
        this, [this, code] { reportError(code); }, Qt::QueuedConnection);
}

// Runs later than the error itself, so m_closed is tested here to catch a close that came in
// between.
void UDPnotifier::reportError(qint32 code) {
    if (m_closed) {
        return;
    }
    TQNlog(3, kSource, QStringLiteral("error: ") + stringUtilities::integerToString(code));
    if (const auto client = m_client.lock()) {
        client->UDPerror(code);
    }
}

} // namespace pax

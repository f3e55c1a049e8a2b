/*
 * Writes and reads the datagram, cutting at the first CR LF only, because the packet text contains
 * line ends of its own.
 */
#include "node/UDPdatagram.h"

namespace pax {

namespace {
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
}

QByteArray UDPdatagram::build(const QString& type, const helloPacket& packet) {
    return type.toUtf8() + kLineEnd + packet.packet().toUtf8();
}

std::optional<UDPdatagram> UDPdatagram::parse(const QByteArray& bytes) {
    const qsizetype lineEnd = bytes.indexOf(kLineEnd);
    if (lineEnd < 0) {
        return std::nullopt;
    }
    // With "hello" as type, lineEnd is 5 and the packet starts at 7.
    return UDPdatagram{QString::fromUtf8(bytes.first(lineEnd)),
                       helloPacket(QString::fromUtf8(bytes.sliced(lineEnd + kLineEnd.size())))};
}

} // namespace pax

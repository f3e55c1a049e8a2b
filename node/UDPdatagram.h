#pragma once

#include "net/helloPacket.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pax {

// A node's "hello" or "bye" datagram: the type, CR LF and the sender's hello packet, in UTF-8
// with nothing after the packet's last CR LF (node/FORMATS.md).
struct UDPdatagram {
    QString type;
    helloPacket packet;

    static QByteArray build(const QString& type, const helloPacket& packet);
    // Nothing when the bytes hold no CR LF; otherwise the type before the first one and the packet
    // parsed from the rest, valid or not.
    static std::optional<UDPdatagram> parse(const QByteArray& bytes);
};

} // namespace pax

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pax::bonjourTxtRecord {

// The hello packet travels as the one string of the service's text record: a length byte and
// the packet's UTF-8 bytes (node/FORMATS.md), so it holds at most this many bytes.
constexpr qsizetype maxPacketBytes = 255;

// Nothing when the packet is longer than maxPacketBytes.
std::optional<QByteArray> encode(const QString& packet);
// The packet text of a received record: everything after its first byte.
QString decode(const QByteArray& record);
// The dotted form of an A record's data; "" when it is not four bytes.
QString dottedIPv4(const QByteArray& recordData);

} // namespace pax::bonjourTxtRecord

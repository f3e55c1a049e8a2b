/*
 * Converts packet text to and from the single length-prefixed string of a text record, and turns
 * address data into dotted text.
 */
#include "node/bonjourTxtRecord.h"

namespace pax::bonjourTxtRecord {

std::optional<QByteArray> encode(const QString& packet) {
    const QByteArray bytes = packet.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 128 two-byte letters make 256 bytes and are
    // refused.
    if (bytes.size() > maxPacketBytes) {
        return std::nullopt;
    }
    return char(quint8(bytes.size())) + bytes;
}

QString decode(const QByteArray& record) {
    return record.isEmpty() ? QString() : QString::fromUtf8(record.sliced(1));
}

QString dottedIPv4(const QByteArray& recordData) {
    if (recordData.size() != 4) {
        return QString();
    }
    const auto byte = [&](int i) { return QString::number(quint8(recordData[i])); };
    return byte(0) + u'.' + byte(1) + u'.' + byte(2) + u'.' + byte(3);
}

} // namespace pax::bonjourTxtRecord

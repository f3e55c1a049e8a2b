#include "macbinary/MacBinaryHeader.h"

#include <QtEndian>

namespace pax::macBinary {

namespace {

constexpr std::array<quint16, 256> makeCrcTable() {
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        quint16 value = static_cast<quint16>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 0x8000) ? static_cast<quint16>((value << 1) ^ 0x1021)
                                     : static_cast<quint16>(value << 1);
        }
        table[byte] = value;
    }
    return table;
}

} // namespace

const std::array<quint16, 256> crctable = makeCrcTable();

quint16 crc(const char* bytes, qint64 length) {
    quint16 value = 0;
    for (qint64 i = 0; i < length; ++i) {
        const quint8 index = static_cast<quint8>((value >> 8) ^ static_cast<quint8>(bytes[i]));
        value = static_cast<quint16>((value << 8) ^ crctable[index]);
    }
    return value;
}

quint16 get16(const QByteArray& header, int offset) {
    return qFromBigEndian<quint16>(header.constData() + offset);
}

quint32 get32(const QByteArray& header, int offset) {
    return qFromBigEndian<quint32>(header.constData() + offset);
}

void put16(QByteArray* header, int offset, quint16 value) {
    qToBigEndian<quint16>(value, header->data() + offset);
}

void put32(QByteArray* header, int offset, quint32 value) {
    qToBigEndian<quint32>(value, header->data() + offset);
}

} // namespace pax::macBinary

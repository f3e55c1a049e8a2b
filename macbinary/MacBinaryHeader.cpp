/*
 * Computes the header checksum, reads and writes the header's big-endian numbers, and decides
 * whether a received header can be decoded. The checksum works through a 256-entry table, one step
 * per byte. acceptable() combines the checksum and the readers; the readers and writers do no
 * bounds check, so callers must pass a full header.
 */
#include "macbinary/MacBinaryHeader.h"

#include <QtEndian>

namespace pax::macBinary {

namespace {

constexpr std::array<quint16, 256> makeCrcTable() {
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        quint16 value = static_cast<quint16>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            // For byte 1 the set bit reaches the top after seven shifts, and the eighth drops it
            // and leaves 0x1021, so table[1] is 0x1021.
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

bool acceptable(const QByteArray& header) {
    // Must come first, because the checks below index up to byte 125.
    if (header.size() < headerLength) {
        return false;
    }
    const auto byte = [&header](int offset) { return static_cast<quint8>(header[offset]); };
    const bool signedMbin = header.mid(at::signature, 4) == "mBIN";
    // The sum covers bytes 0 to 123, leaving out its own field.
    const bool crcMatches = crc(header.constData(), at::crc) == get16(header, at::crc);
    const bool older =
        byte(at::oldVersion) == 0 && byte(at::zero74) == 0 && (crcMatches || byte(at::zero82) == 0);
    const int nameLength = byte(at::nameLength);
    const bool lengthsFit = (get32(header, at::dataLength) & 0x80000000u) == 0 &&
                            (get32(header, at::resourceLength) & 0x80000000u) == 0;
    // An all-zero header passes as older, since its checksum is 0, and is refused only by its name
    // length of 0.
    return (signedMbin || older) && nameLength >= 1 && nameLength <= 31 && lengthsFit;
}

} // namespace pax::macBinary

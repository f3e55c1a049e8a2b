#pragma once

#include <QByteArray>

#include <array>

// The plug-in hides everything but its entry point and what is marked with this.
#define PAX_MACBINARY_EXPORT __attribute__((visibility("default")))

namespace pax::macBinary {

constexpr int headerLength = 128;
constexpr int nameCapacity = 63;
constexpr int commentCapacity = 256;
constexpr qint64 sectionUnit = 128;

// Offsets of the header fields; numbers are big-endian.
namespace at {
constexpr int oldVersion = 0;
constexpr int nameLength = 1;
constexpr int name = 2;
constexpr int type = 65;
constexpr int creator = 69;
constexpr int flagsHigh = 73;
constexpr int zero74 = 74;
constexpr int locationV = 75;
constexpr int locationH = 77;
constexpr int lastWord = 79;
constexpr int zero82 = 82;
constexpr int dataLength = 83;
constexpr int resourceLength = 87;
constexpr int creationDate = 91;
constexpr int modificationDate = 95;
constexpr int commentLength = 99;
constexpr int flagsLow = 101;
constexpr int signature = 102;
constexpr int extendedFlags = 107;
constexpr int writerVersion = 122;
constexpr int minimumVersion = 123;
constexpr int crc = 124;
} // namespace at

// CRC-16/XMODEM (polynomial 0x1021, initial value 0, no reflection, no final XOR).
extern PAX_MACBINARY_EXPORT const std::array<quint16, 256> crctable;
PAX_MACBINARY_EXPORT quint16 crc(const char* bytes, qint64 length);

constexpr qint64 roundUp128(qint64 n) {
    return (n + sectionUnit - 1) / sectionUnit * sectionUnit;
}

// Bytes of the comment section for a comment of `length` bytes: 0, 128 or 256.
constexpr qint64 commentSection(qint64 length) {
    return length == 0 ? 0 : (length <= sectionUnit ? sectionUnit : commentCapacity);
}

PAX_MACBINARY_EXPORT quint16 get16(const QByteArray& header, int offset);
PAX_MACBINARY_EXPORT quint32 get32(const QByteArray& header, int offset);
PAX_MACBINARY_EXPORT void put16(QByteArray* header, int offset, quint16 value);
PAX_MACBINARY_EXPORT void put32(QByteArray* header, int offset, quint32 value);

// Whether a received header is one this codec decodes: signed with "mBIN", or else an older
// header (bytes 0 and 74 zero) with a matching CRC or a zero byte 82; in every case a name of 1
// to 31 bytes and fork lengths below 2^31.
PAX_MACBINARY_EXPORT bool acceptable(const QByteArray& header);

} // namespace pax::macBinary

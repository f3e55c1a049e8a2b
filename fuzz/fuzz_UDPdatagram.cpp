// Parses arbitrary bytes as a received "hello" or "bye" datagram. A datagram with a line end has
// a type without one, and a valid one builds back to its own bytes when they are UTF-8.

#include "node/UDPdatagram.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto datagram = UDPdatagram::parse(bytes);
    if (datagram.has_value() != bytes.contains("\r\n")) {
        std::abort();
    }
    if (!datagram) {
        return 0;
    }
    if (datagram->type.contains(QStringLiteral("\r\n"))) {
        std::abort();
    }
    const QByteArray rebuilt = UDPdatagram::build(datagram->type, datagram->packet);
    if (QString::fromUtf8(bytes).toUtf8() == bytes && rebuilt != bytes) {
        std::abort();
    }
    return 0;
}

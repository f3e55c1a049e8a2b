// Reads arbitrary bytes as a received Bonjour text record and as an A record's data. A record
// the registrar could have written decodes to the packet it was written from.

#include "node/bonjourTxtRecord.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString packet = bonjourTxtRecord::decode(bytes);
    const auto encoded = bonjourTxtRecord::encode(packet);
    if (encoded && bonjourTxtRecord::decode(*encoded) != packet) {
        std::abort();
    }
    const QString dotted = bonjourTxtRecord::dottedIPv4(bytes);
    if (dotted.isEmpty() != (bytes.size() != 4) || dotted.size() > 15) {
        std::abort();
    }
    return 0;
}

// Reads arbitrary bytes as a stored list of scan ranges. Every range read must write a text that
// reads back to itself, and the addresses of the list stay within one run of 256 per range.

#include "settings/IPscanRange.h"
#include "settings/scanRangeStuff.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto ranges = scanRangeStuff::getIPscanningRanges(text);
    if (!ranges) {
        return 0;
    }
    for (qsizetype i = 0; i < ranges->len(); ++i) {
        const QString written = ranges->get(i).objectAs<IPscanRange>()->serialize();
        IPscanRange back;
        if (!back.unserialize(written) || back.serialize() != written) {
            std::abort();
        }
    }
    if (scanRangeStuff::scanAddresses(*ranges).count() > ranges->len() * 256) {
        std::abort();
    }
    return 0;
}

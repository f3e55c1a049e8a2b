// Reads arbitrary text as a destination record, as the directory file and exchanged name lists
// hold it. An accepted record writes fourteen fields; what it writes reads back and writes the
// same again, and a copy writes it too.

#include "node/TQdestination.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TQdestination first;
    if (!first.unserialize(text)) {
        if (!first.name.isEmpty() || first.serialize() != TQdestination().serialize()) {
            std::abort(); // a refused record changes nothing
        }
        return 0;
    }
    const QString written = first.serialize();
    TQdestination second;
    if (written.count(u'\t') != 13 || !second.unserialize(written) ||
        second.serialize() != written || TQdestination(first).serialize() != written) {
        std::abort();
    }
    return 0;
}

// Reads arbitrary bytes as an XML property list: it gives a value or refuses with the nil-object
// failure, and never crashes or runs out of stack.

#include "core/Exceptions.h"
#include "platform/system/plistStuff.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        pax::plistStuff::readPropertyList(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const pax::NilObjectException&) {
    }
    return 0;
}

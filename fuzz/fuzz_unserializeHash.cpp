// Reads arbitrary bytes as a settings text. What one reading keeps must write and read back to the
// same text.

#include "core/SerializableStuff.h"
#include "core/aHash.h"
#include "core/hashStuff.h"
#include "tests/support/typedLineRecord.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    static const auto factory = testing::registerTypedLineRecords({"rec"});

    aHash first;
    hashStuff::unserializeHash(
        first, QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString written = hashStuff::serializeHash(first);
    aHash second;
    hashStuff::unserializeHash(second, written);
    if (second.len() != first.len() || hashStuff::serializeHash(second) != written) {
        std::abort();
    }
    return 0;
}

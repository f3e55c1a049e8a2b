// Reads arbitrary bytes as a typed string. Whatever reads must write back to a typed string that
// reads as the same value, and the line escaping must invert itself.

#include "core/CRLFstuff.h"
#include "core/SerializableStuff.h"
#include "tests/support/typedLineRecord.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    static const auto factory = testing::registerTypedLineRecords({"rec"});
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    check(CRLFstuff::CRLFdecoder(CRLFstuff::CRLFencoder(input)) == input);

    Variant value;
    if (!SerializableStuff::typedStringToVariant(input, value) || value.isNil()) {
        return 0;
    }
    QString typed;
    check(SerializableStuff::variantToTypedString(value, typed));
    check(!typed.contains(QStringLiteral("\r\n")));
    Variant again;
    check(SerializableStuff::typedStringToVariant(typed, again));
    QString typedAgain;
    check(SerializableStuff::variantToTypedString(again, typedAgain));
    check(typedAgain == typed);
    return 0;
}

// Reads arbitrary bytes as a stored window state, alone and as the value line of a settings file
// held by the application's type factory. Whatever a reading keeps must write and read back
// to the same text.

#include "storage/SerializableStuff.h"
#include "storage/myFactory.h"
#include "storage/windowState.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    static const auto factory = myFactory::registerFactory();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    windowState first;
    first.unserialize(text);
    const QString written = first.serialize();
    windowState second;
    second.unserialize(written);
    if (second.serialize() != written) {
        std::abort();
    }

    Variant value;
    SerializableStuff::typedStringToVariant(QStringLiteral("owindowState.") + text, value);
    if (!value.isNil() && !value.objectAs<windowState>()) {
        std::abort();
    }
    return 0;
}

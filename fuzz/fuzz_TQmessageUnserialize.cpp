// Reads arbitrary bytes as a message's stored form. What one reading keeps must write, read and
// write again to the same text, and encode for the wire without failing.

#include "net/TQmessage.h"
#include "net/TQstuff.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    static const auto factory = TQNinitializeNetworking(nullptr);
    const QString folder = QStringLiteral("/nonexistent/attachments");

    TQmessage first(folder);
    first.unserialize(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString written = first.serialize();
    TQmessage second(folder);
    second.unserialize(written);
    if (second.serialize() != written || !written.endsWith(QStringLiteral(".\r\n"))) {
        std::abort();
    }
    const TQencodedMessage& items = second.buildEncodedMessage(QStringLiteral("any"), false);
    if (items.isEmpty() || items.back().isFile() || !items.back().text.endsWith(".\r\n")) {
        std::abort();
    }
    return 0;
}

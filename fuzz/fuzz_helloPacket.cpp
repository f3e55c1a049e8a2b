// Parses arbitrary text as a hello packet. A valid packet's four lines are the text's first lines,
// and its name is fit to be a key.

#include "net/helloPacket.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const helloPacket packet(text);
    if (packet.packet() != text) {
        std::abort();
    }
    if (!packet.isValid()) {
        if (!packet.name().isEmpty() || !packet.flags().isEmpty()) {
            std::abort();
        }
        return 0;
    }
    const QString lines = packet.name() + "\r\n" + packet.platform() + "\r\n" + packet.version() +
                          "\r\n" + packet.flags() + "\r\n";
    const bool plainName = !packet.name().contains(u'\r') && !packet.name().contains(u'\n') &&
                           !packet.name().contains(u'\t') && !packet.name().contains(QChar(0));
    if (!(text + "\r\n").startsWith(lines) || !plainName) {
        std::abort();
    }
    return 0;
}

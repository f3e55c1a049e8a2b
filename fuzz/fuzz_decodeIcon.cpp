// Reads arbitrary bytes as an icon text. The picture always has 16 by 16 pixels, and its text
// decodes to the same picture again.

#include "settings/widgets/fileIconUtilities.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax::fileIconUtilities;
    const QImage picture =
        decodeIcon(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (picture.size() != QSize(iconSide, iconSide)) {
        std::abort();
    }
    const QString text = encodeIcon(picture);
    if (text.size() != iconTextLength || decodeIcon(text) != picture) {
        std::abort();
    }
    return 0;
}

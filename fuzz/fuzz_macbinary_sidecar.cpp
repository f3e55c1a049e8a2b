// AppleDouble sidecars come from disks and archives other systems wrote: their entry table
// must never lead a read outside the file.
#include "platform/macfile/AppleDouble.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qint64 tableLength = pax::appleDouble::tableLength(file);
    pax::AppleDoubleContents contents;
    const auto readAt = [&file](qint64 offset, qint64 length) {
        if (offset < 0 || length < 0 || offset + length > file.size()) {
            std::abort(); // the parser asked for bytes outside the file
        }
        return file.mid(offset, length);
    };
    if (pax::appleDouble::parse(file.left(tableLength), file.size(), readAt, &contents)) {
        if (contents.resourceOffset + contents.resourceLength > file.size()) {
            std::abort();
        }
    }
    return 0;
}

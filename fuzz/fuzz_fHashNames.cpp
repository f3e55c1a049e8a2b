// Reads arbitrary bytes both as a key and as a file name found in a store's folder. A key must
// become one safe name that gives the key back; a found name must read as a key whose own name
// reads as the same key again.

#include "storage/fHashNames.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// One name inside the folder, that survives as UTF-8 bytes and holds no control character.
bool isSafeName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') ||
        QString::fromUtf8(name.toUtf8()) != name) {
        return false;
    }
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString utf16(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));

    for (const QString& key : {text, utf16}) {
        const QString name = fHashNames::fileNameOf(key);
        if (!isSafeName(name) || fHashNames::keyOf(name) != key) {
            std::abort();
        }
    }
    const QString key = fHashNames::keyOf(text);
    if (fHashNames::keyOf(fHashNames::fileNameOf(key)) != key) {
        std::abort();
    }
    return 0;
}

// Reads arbitrary text as a received attachment catalog. The catalog writes a text that reads
// back to the same table, and no entry's name yields an unpack name that leaves its folder.

#include "messenger/attachmentsCatalog.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pax;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    attachmentsCatalog first;
    if (!first.unserialize(text)) {
        std::abort();
    }
    const QString written = first.serialize();
    attachmentsCatalog second;
    second.unserialize(written);
    if (second.catalog.len() != first.catalog.len() || second.serialize() != written) {
        std::abort();
    }
    QStringList keys;
    first.catalog.keysAsStringList(keys);
    for (const QString& key : keys) {
        if (!key.startsWith(QStringLiteral("name"), Qt::CaseInsensitive)) {
            continue;
        }
        const QString name = attachmentsCatalog::unpackName(first.getFileName(key.mid(4)));
        if (name.contains(u'/') || name == u"." || name == u".." || name.contains(QChar(0))) {
            std::abort();
        }
    }
    return 0;
}

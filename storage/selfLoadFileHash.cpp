#include "storage/selfLoadFileHash.h"

#include <QFileInfo>

namespace pax {

selfLoadFileHash::selfLoadFileHash(const QString& file, const QString& fileType)
    : fileHash(file, fileType) {
    loadOrWriteDefaults();
}

selfLoadFileHash::selfLoadFileHash(const QString& file, const QString& fileType, Deferred)
    : fileHash(file, fileType) {}

void selfLoadFileHash::loadOrWriteDefaults() {
    if (QFileInfo::exists(file())) {
        load();
    } else {
        setDefault();
        save();
    }
}

} // namespace pax

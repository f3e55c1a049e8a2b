/*
 * Chooses by the file's existence between loading it and writing defaults; the public constructor
 * does so at once, the Deferred one leaves the call to the subclass.
 */
#include "storage/selfLoadFileHash.h"

namespace pax {

selfLoadFileHash::selfLoadFileHash(const QString& file, const QString& fileType)
    : fileHash(file, fileType) {
    loadOrWriteDefaults();
}

selfLoadFileHash::selfLoadFileHash(const QString& file, const QString& fileType, Deferred)
    : fileHash(file, fileType) {}

void selfLoadFileHash::loadOrWriteDefaults() {
    if (files().exists(file())) {
        load();
    } else {
        setDefault();
        save();
    }
}

} // namespace pax

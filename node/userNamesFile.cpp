#include "node/userNamesFile.h"

namespace pax {

userNamesFile::userNamesFile(const QString& file) : fileHash(file, QStringLiteral("prefs")) {
    load();
}

void userNamesFile::forgetName(const QString& name) {
    if (defined(name)) {
        deleteKey(name);
        save();
    }
}

} // namespace pax

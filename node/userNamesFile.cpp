#include "node/userNamesFile.h"

namespace pax {

userNamesFile::userNamesFile(const QString& file) : fileHash(file, QStringLiteral("prefs")) {
    // Both grow with the group; a change appends its name instead of rewriting every other.
    setJournalled(true);
    load();
}

void userNamesFile::forgetName(const QString& name) {
    if (defined(name)) {
        deleteKey(name);
        save();
    }
}

} // namespace pax

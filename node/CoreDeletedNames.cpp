#include "node/CoreDeletedNames.h"

namespace pax {

CoreDeletedNames::CoreDeletedNames(const QString& file) : fileHash(file, QStringLiteral("prefs")) {
    load();
}

void CoreDeletedNames::addName(const QString& name, double time) {
    if (defined(name) && deletionTime(name) >= time) {
        return;
    }
    set(name, time);
    save();
}

void CoreDeletedNames::removeName(const QString& name) {
    if (defined(name)) {
        deleteKey(name);
        save();
    }
}

} // namespace pax

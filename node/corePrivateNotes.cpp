#include "node/corePrivateNotes.h"

namespace pax {

corePrivateNotes::corePrivateNotes(const QString& file) : fileHash(file, QStringLiteral("prefs")) {
    load();
}

void corePrivateNotes::writeNote(const QString& name, const QString& note) {
    set(name, note);
    save();
}

void corePrivateNotes::deleteName(const QString& name) {
    if (defined(name)) {
        deleteKey(name);
        save();
    }
}

} // namespace pax

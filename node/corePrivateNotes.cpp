/*
 * Stores a note under its name, then writes the change out.
 */
#include "node/corePrivateNotes.h"

namespace pax {

void corePrivateNotes::writeNote(const QString& name, const QString& note) {
    set(name, note);
    save();
}

} // namespace pax

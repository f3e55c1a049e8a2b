/*
 * Records a deletion time unless an equal or later one is held; a first time of 0 is still
 * recorded.
 */
#include "node/CoreDeletedNames.h"

namespace pax {

void CoreDeletedNames::addName(const QString& name, double time) {
    if (defined(name) && deletionTime(name) >= time) {
        return;
    }
    set(name, time);
    save();
}

} // namespace pax

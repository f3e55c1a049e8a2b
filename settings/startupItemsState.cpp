/*
 * Keeps two start-up flags as two typed lines without names, so unserialize must read them in the
 * order serialize writes them, launch first.
 */
#include "settings/startupItemsState.h"

#include "core/SerializableStuff.h"
#include "core/typedLineReader.h"

namespace pax {

QString startupItemsState::serialize() const {
    return SerializableStuff::serializeToString(launch) +
           SerializableStuff::serializeToString(inBackground);
}

bool startupItemsState::unserialize(const QString& text) {
    typedLineReader lines(text);
    lines.read(launch);
    lines.read(inBackground);
    return true;
}

} // namespace pax

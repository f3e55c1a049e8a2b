/*
 * Writes launch and inBackground as consecutive serialized values and reads them back in the same
 * order, since neither read names the field it fills.
 */
#include "storage/startupItemsState.h"

#include "storage/SerializableStuff.h"
#include "storage/typedLineReader.h"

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

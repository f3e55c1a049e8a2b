/*
 * Stores a notification record as six typed lines and reads it back by position.
 */
#include "settings/notifyParams.h"

#include "core/SerializableStuff.h"
#include "core/reportFailures.h"
#include "core/typedLineReader.h"

namespace pax {

using SerializableStuff::serializeToString;

// The parameters follow the stored order, alert first, not the header's declaration order, icon
// first. Two swapped booleans in a call still compile.
notifyParams::notifyParams(bool alert, bool icon, bool open, bool soundActive, const QString& sound,
                           qint32 volume)
    : icon(icon), soundActive(soundActive), sound(sound), alert(alert), open(open), volume(volume) {
}

notifyParams notifyParams::personDefault() {
    return notifyParams(false, false, false, false, QStringLiteral("Paxtell Status Change"), 40);
}

QString notifyParams::serialize() const {
    return serializeToString(alert) + serializeToString(icon) + serializeToString(open) +
           serializeToString(soundActive) + serializeToString(sound) + serializeToString(volume);
}

bool notifyParams::unserialize(const QString& text) {
    return reportFailures(QStringLiteral("notifyParams:unserialize"), false, [&] {
        typedLineReader lines(text);
        // The lines carry no names, so this order must match serialize. A new field belongs at the
        // end of both, so that texts stored without it still read right.
        lines.read(alert);
        lines.read(icon);
        lines.read(open);
        lines.read(soundActive);
        lines.read(sound);
        lines.read(volume);
        return true;
    });
}

} // namespace pax

/*
 * Keeps named reset functions in one process-wide list and runs a copy of it in order of first
 * registration, with the type registry emptied last.
 */
#include "core/processWideState.h"

#include "core/SerializableStuff.h"

#include <QList>

#include <utility>

namespace pax::processWideState {

namespace {

struct namedReset {
    QString name;
    std::function<void()> reset;
};

// Built on the first call, so modules may register during static initialisation.
QList<namedReset>& resets() {
    static QList<namedReset> registered;
    return registered;
}

} // namespace

void registerReset(const QString& name, std::function<void()> reset) {
    for (namedReset& known : resets()) {
        if (known.name == name) {
            // The entry keeps its place in the order.
            known.reset = std::move(reset);
            return;
        }
    }
    resets().append({name, std::move(reset)});
}

void resetAll() {
    // A reset may register another one: walk a copy.
    const QList<namedReset> registered = resets();
    for (const namedReset& known : registered) {
        if (known.reset) {
            known.reset();
        }
    }
    SerializableStuff::resetSerializableFactories();
}

} // namespace pax::processWideState

#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

namespace pax {

// Deletes a QObject from the event loop, so an owner may let go of it inside one of its signals.
struct laterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Lets go of a shared object from the event loop, for a caller that may be running inside one of
// the object's own calls.
template <class T>
void releaseLater(std::shared_ptr<T> object) {
    if (object) {
        QTimer::singleShot(0, [held = std::move(object)] {});
    }
}

} // namespace pax

#pragma once

#include <QTimer>

#include <memory>

namespace pax {

// Lets go of a shared object from the event loop, for a caller that may be running inside one of
// the object's own calls.
template <class T>
void releaseLater(std::shared_ptr<T> object) {
    if (object) {
        QTimer::singleShot(0, [held = std::move(object)] {});
    }
}

} // namespace pax

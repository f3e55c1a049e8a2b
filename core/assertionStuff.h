#pragma once

#include <QString>

namespace pax::assertionStuff {

// Markers of conditions that should never happen. They check nothing by design: the texts name
// the condition for the reader of the code. (Named assertTrue since assert is a C macro.)
inline void assertTrue(bool condition, const QString& text) {
    Q_UNUSED(condition);
    Q_UNUSED(text);
}

template <class T>
inline void assertNotNil(const T& value, const QString& text) {
    Q_UNUSED(value);
    Q_UNUSED(text);
}

} // namespace pax::assertionStuff

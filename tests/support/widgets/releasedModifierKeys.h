#pragma once

#include <QTest>
#include <QWidget>

namespace pax::testing {

// Qt keeps the modifier keys of the last key event for the whole process: a test that clicked a
// key with Shift would leave Shift held for the next one. A key going up with none of them held
// puts them all up.
inline void releaseModifierKeys() {
    QWidget anyWidget;
    QTest::keyRelease(&anyWidget, Qt::Key_Shift, Qt::NoModifier);
}

} // namespace pax::testing

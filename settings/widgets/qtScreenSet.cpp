/*
 * Answers screen questions from Qt's current list with the primary screen moved to index 0; the
 * others keep their order.
 */
#include "settings/widgets/qtScreenSet.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>

namespace pax {

namespace {

QList<QScreen*> screensMainFirst() {
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary && screens.removeOne(primary)) {
        screens.prepend(primary);
    }
    return screens;
}

} // namespace

int qtScreenSet::screenCount() const {
    return int(screensMainFirst().size());
}

// index must lie between 0 and screenCount() - 1, since at() does not recover from others. A count
// taken earlier may be outdated once a screen is removed.
QRect qtScreenSet::screenBounds(int index) const {
    return screensMainFirst().at(index)->geometry();
}

QRect qtScreenSet::availableBounds(int index) const {
    return screensMainFirst().at(index)->availableGeometry();
}

} // namespace pax

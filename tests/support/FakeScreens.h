/*
 * Answers questions about screens from a public list, read afresh at each call, so a test can
 * change the screens at any time.
 */
#pragma once

#include "settings/screenSet.h"

#include <QRect>

#include <vector>

namespace pax {

// Screens of fixed geometry, the first one the main screen.
class FakeScreens : public screenSet {
public:
    struct Screen {
        QRect bounds;
        QRect available;
    };

    FakeScreens() = default;
    FakeScreens(std::initializer_list<Screen> screens) : screens(screens) {}

    int screenCount() const override { return int(screens.size()); }
    // A bad index throws std::out_of_range, a negative one too, as the cast makes it huge.
    QRect screenBounds(int index) const override { return screens.at(size_t(index)).bounds; }
    QRect availableBounds(int index) const override { return screens.at(size_t(index)).available; }

    std::vector<Screen> screens;
};

} // namespace pax

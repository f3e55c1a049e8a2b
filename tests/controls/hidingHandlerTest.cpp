#include "controls/hidingHandler.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

TEST(HidingHandler, ShowWindowShowsTheGivenWindow) {
    QWidget main;
    QWidget other;
    PXTHidingHandler hider(&main);
    hider.showWindow(&other);
    EXPECT_TRUE(other.isVisible());
    EXPECT_FALSE(main.isVisible());
    hider.showWindow(nullptr); // nothing to show
}

} // namespace
} // namespace pax

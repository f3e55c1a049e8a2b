#include "app/windowAbout.h"

#include "tests/app/AppFixture.h"
#include "tests/net/SocketFakes.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

namespace pax::testing {
namespace {

class WindowAboutTest : public ::testing::Test {
protected:
    std::unique_ptr<windowAbout> open(bool altHeld) {
        keys.option = altHeld;
        auto window = std::make_unique<windowAbout>(keys, nullptr, nullptr, timers.factory());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }
    void tick(int count) {
        for (int i = 0; i < count; ++i) {
            timers.at(0).fire();
        }
    }

    HeldKeys keys;
    ManualTimers timers;
};

TEST_F(WindowAboutTest, WithoutAltNothingMovesAndTheCreditsStartBeyondTheStrip) {
    const auto window = open(false);
    EXPECT_FALSE(window->animating());
    EXPECT_EQ(window->size(), QSize(394, 214));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->logo().pos(), QPoint(57, 32));
    EXPECT_EQ(window->creditsLeft(), 489);
    EXPECT_GT(window->creditsLeft(), window->creditsStrip().width());
    EXPECT_EQ(window->version().text(), "version");
    window->setVersion(QStringLiteral("2.0.3"));
    EXPECT_EQ(window->version().text(), "v2.0.3");
    tick(5); // the timer was never armed: a stray firing changes nothing
    EXPECT_EQ(window->logo().pos(), QPoint(57, 32));
    EXPECT_EQ(window->creditsLeft(), 489);
}

TEST_F(WindowAboutTest, WithAltTheLogoBouncesAsGravityAndTheEdgesSay) {
    const auto window = open(true);
    ASSERT_TRUE(window->animating());
    EXPECT_TRUE(timers.at(0).repeating);
    EXPECT_EQ(timers.at(0).periodMs, 20);
    struct Step {
        int ticks; // total since opening
        QPoint logo;
        double dy;
        double dx;
    };
    const Step steps[] = {
        {1, {58, 33}, 1.5, 1},        // the first move, one pixel each way
        {21, {78, 153}, -8.05, 1},    // past the bottom: 11.5 damped to 8.05 and thrown upward
        {137, {194, -1}, 20, 1},      // a weak bounce replaced by a strong drop
        {138, {195, 173}, -14.35, 1}, // dropped 20, then thrown back up
        {274, {331, -1}, 0, -1},      // the right edge turns it back
    };
    int done = 0;
    for (const Step& step : steps) {
        tick(step.ticks - done);
        done = step.ticks;
        SCOPED_TRACE(step.ticks);
        if (step.logo.y() >= 0) {
            EXPECT_EQ(window->logo().pos(), step.logo);
        } else {
            EXPECT_EQ(window->logo().x(), step.logo.x());
        }
        if (step.dy != 0) {
            EXPECT_NEAR(window->verticalSpeed(), step.dy, 1e-9);
        }
        EXPECT_EQ(window->horizontalSpeed(), step.dx);
    }
}

TEST_F(WindowAboutTest, WithAltTheCreditsScrollInAndStartAgainOnceGone) {
    const auto window = open(true);
    tick(1);
    EXPECT_EQ(window->creditsLeft(), 488);
    tick(100);
    EXPECT_EQ(window->creditsLeft(), 388); // the text's left edge is inside the strip
    const int width = window->creditsWidth();
    ASSERT_GT(width, 300);
    tick(388 + width); // at the text's own width left of the strip: still there
    EXPECT_EQ(window->creditsLeft(), -width);
    tick(1);
    EXPECT_EQ(window->creditsLeft(), 489);
}

TEST_F(WindowAboutTest, AMouseDownClosesItWhetherItMovesOrNot) {
    for (const bool altHeld : {false, true}) {
        keys.option = altHeld;
        QPointer<windowAbout> window(new windowAbout(keys, nullptr, nullptr, timers.factory()));
        window->show();
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 100));
        EXPECT_TRUE(eventually([&] { return window.isNull(); })) << altHeld;
    }
}

} // namespace
} // namespace pax::testing

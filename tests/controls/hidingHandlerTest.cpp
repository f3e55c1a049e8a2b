/*
 * Checks how windows are put out of sight and brought back, with a fake tray and hand-fired timers
 * in place of the desktop's. With a usable tray the windows are hidden and a click on its icon
 * restores them; without one they are minimized, and a timer keeps looking for a tray. A call for
 * attention is remembered by the handler, so it shows even when the icon appears later.
 */
#include "controls/hidingHandler.h"

#include "tests/controls/FakeSystemTray.h"
#include "tests/support/ManualTimers.h"
#include "tests/support/widgets/solidIcon.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::FakeSystemTray;
using testing::solidIcon;

TEST(HidingHandler, ShowWindowShowsTheGivenWindowRestoredWhenMinimized) {
    QWidget main;
    QWidget other;
    PXTHidingHandler hider(&main);
    hider.showWindow(&other);
    EXPECT_TRUE(other.isVisible());
    EXPECT_FALSE(main.isVisible());
    other.showMinimized();
    hider.showWindow(&other);
    EXPECT_FALSE(other.isMinimized());
    hider.showWindow(nullptr); // nothing to show
}

// The main window and another one on screen, and the hider with its icon in a fake tray.
class TrayHiding : public ::testing::Test {
protected:
    TrayHiding() {
        main.show();
        other.show();
    }
    // Built on first use, so a test can change the tray or the windows beforehand.
    PXTHidingHandler& hider() {
        if (!m_hider) {
            PXTHidingHandler::look look{solidIcon(Qt::blue), "Paxtell", solidIcon(Qt::red),
                                        "Paxtell wants you"};
            m_hider =
                std::make_unique<PXTHidingHandler>(&main, tray, look, &menu, timers.factory());
            m_hider->bringBack = [this] { ++broughtBack; };
        }
        return *m_hider;
    }
    // The icons are filled with a single colour, so one pixel near the middle tells which is
    // shown.
    QRgb iconColour() const { return tray.icon.pixmap(8, 8).toImage().pixel(4, 4); }

    QWidget main;
    QWidget other;
    QMenu menu;
    FakeSystemTray tray;
    ManualTimers timers;
    int broughtBack = 0;

private:
    // Declared last so that it is destroyed before the windows, menu, tray and timers it was
    // given.
    std::unique_ptr<PXTHidingHandler> m_hider;
};

TEST_F(TrayHiding, WithATrayHidingLeavesTheIconAndAClickBringsTheWindowsBack) {
    hider().addWST();
    ASSERT_TRUE(tray.shown);
    EXPECT_EQ(tray.tip, "Paxtell");
    EXPECT_EQ(tray.menu, &menu);

    hider().goIntoHiding();
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(tray.shown) << "the icon stays while the program runs";

    tray.click();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(broughtBack, 1);

    hider().removeWST();
    EXPECT_FALSE(tray.shown);
}

TEST_F(TrayHiding, WithoutATrayHidingMinimizesTheWindowsTheMainOneAlways) {
    tray.available = false;
    // The main window starts hidden to show that it is brought up minimized all the same, which
    // leaves the user an entry to return by.
    main.hide();
    hider().addWST();
    EXPECT_FALSE(tray.shown);
    hider().goIntoHiding();
    EXPECT_TRUE(main.isVisible() && main.isMinimized()) << "the task bar keeps its entry";
    EXPECT_TRUE(other.isVisible() && other.isMinimized());

    hider().showHidingWindows();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_FALSE(other.isMinimized());

    // A tray whose panel went away since the icon was shown can bring nothing back.
    tray.available = true;
    timers.at(0).fire();
    ASSERT_TRUE(tray.shown);
    tray.available = false;
    // The icon still counts as shown here, so the choice between hiding and minimizing must rest
    // on whether the tray is available now.
    hider().goIntoHiding();
    EXPECT_TRUE(main.isVisible() && main.isMinimized());
}

TEST_F(TrayHiding, ATrayThatComesLaterGetsTheIcon) {
    tray.available = false;
    hider().addWST();
    // Index 0 exists once the handler has taken a timer from the factory, so this follows
    // addWST(). The same timer serves for the whole test.
    ManualTimers::Driver& look = timers.at(0);
    // The looks grow rarer while there is no tray, up to one a minute.
    for (const int waitMs : {10000, 20000, 40000, 60000, 60000}) {
        ASSERT_TRUE(look.armed);
        EXPECT_FALSE(look.repeating);
        EXPECT_EQ(look.periodMs, waitMs);
        look.fire();
        EXPECT_FALSE(tray.shown);
    }
    // Taken away and asked for again, the icon is looked for at the first pace.
    hider().removeWST();
    hider().addWST();
    EXPECT_EQ(look.periodMs, PXTHidingHandler::trayLookMs);
    tray.available = true;
    look.fire();
    EXPECT_TRUE(tray.shown);
    EXPECT_FALSE(look.armed);
}

TEST_F(TrayHiding, AttentionMarksTheIconUntilTheUserComesBack) {
    tray.available = false;
    hider().addWST();
    hider().setAttention(true);
    tray.available = true;
    timers.at(0).fire();
    EXPECT_EQ(iconColour(), QColor(Qt::red).rgb()) << "a mark asked for before the tray came";
    EXPECT_EQ(tray.tip, "Paxtell wants you");
    EXPECT_TRUE(hider().attentionShown());

    hider().setAttention(false);
    EXPECT_EQ(iconColour(), QColor(Qt::blue).rgb());
    EXPECT_EQ(tray.tip, "Paxtell");

    hider().setAttention(true);
    hider().goIntoHiding();
    // Coming back through the icon clears the mark by itself, without a call to
    // setAttention(false).
    tray.click();
    EXPECT_FALSE(hider().attentionShown());
    EXPECT_EQ(iconColour(), QColor(Qt::blue).rgb());
}

} // namespace
} // namespace pax

/*
 * Checks on live widgets how windowOrder ranks windows and what the windowDeclares functions do to
 * them. The first test activates windows one after another, reads the order back and hands it to
 * bringVisibleCarbonWindowsForward, while an event filter notes which widgets get a ZOrderChange.
 * The second drives zoom and collapse and reads the resulting window states.
 */
#include "app/windowDeclares.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace pax {
namespace {

// Activation arrives through the event loop, hence the wait of up to 10 s. A timeout fails the
// test but leaves just this helper, so the caller runs on.
void activate(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10000));
}

class RaiseRecorder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange) {
            raised << watched;
        }
        return false;
    }
    QObjectList raised;
};

TEST(WindowDeclares, TheOrderFollowsActivationAndBringingForwardKeepsIt) {
    const windowOrder order;
    QWidget first;
    QWidget second;
    QWidget third;
    QWidget hidden;
    for (QWidget* window : {&first, &second, &third}) {
        window->show();
        activate(*window);
    }
    // Activated first, second, third and second again, so the expected order is second, third,
    // first.
    activate(second);
    const QList<QWidget*> frontToBack = order.frontToBack();
    ASSERT_GE(frontToBack.size(), 4);
    EXPECT_EQ(frontToBack.mid(0, 3), (QList<QWidget*>{&second, &third, &first}));
    EXPECT_TRUE(frontToBack.contains(&hidden)); // never activated: at the back

    RaiseRecorder recorder;
    for (QWidget* window : {&first, &second, &third, &hidden}) {
        // Installed after the activations, whose own raises would otherwise be recorded.
        window->installEventFilter(&recorder);
    }
    windowDeclares::bringVisibleCarbonWindowsForward(frontToBack);
    // Back to front, so the order stays; the active and the hidden window are left alone.
    EXPECT_EQ(recorder.raised, (QObjectList{&first, &third}));
    EXPECT_FALSE(hidden.isVisible());

    recorder.raised.clear();
    windowDeclares::bringVisibleCarbonWindowsForward({});
    EXPECT_TRUE(recorder.raised.isEmpty());
}

TEST(WindowDeclares, ZoomTogglesBetweenTheScreenAndTheUsersSizeAndCollapseMinimizes) {
    QWidget window;
    window.resize(300, 200);
    window.show();
    windowDeclares::setCarbonWindowZoomed(window, QSize(1000, 800));
    EXPECT_TRUE(window.isMaximized());
    windowDeclares::setCarbonWindowZoomed(window, QSize(1000, 800));
    EXPECT_FALSE(window.isMaximized());

    QWidget fillsTheScreen;
    fillsTheScreen.show();
    fillsTheScreen.resize(1000, 800);
    // Passing the window's own frame size as the screen makes it count as already zoomed, so the
    // call must not maximize it.
    const QSize screen = fillsTheScreen.frameGeometry().size();
    windowDeclares::setCarbonWindowZoomed(fillsTheScreen, screen); // already standard: restored
    EXPECT_FALSE(fillsTheScreen.isMaximized());

    windowDeclares::SetWindowCollapsed(window);
    EXPECT_TRUE(window.isMinimized());
}

} // namespace
} // namespace pax

/*
 * Checks hiding, showing and bringing forward the program's top-level windows, on real Qt widgets.
 * Hiding remembers which windows it hid, and showing brings those back and forgets them. Bringing
 * to front first shows what was hidden, then raises either one window or all of them, depending on
 * a system version that a fake supplies.
 */
#include "controls/ProcessWindows.h"
#include "platform/platformInfo.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace pax {
namespace {

TEST(ProcessWindows, ShowingTheProgramBringsBackWhatHidingItHidAndNothingElse) {
    QWidget first;
    QWidget second;
    QWidget closedBefore;
    // A tray icon's window, which the window manager does not handle: it stays.
    QWidget trayIcon(nullptr, Qt::Window | Qt::BypassWindowManagerHint);
    // Destroyed between hiding and showing, so the memory of hidden windows has to cope with one
    // that no longer exists.
    auto goneMeanwhile = std::make_unique<QWidget>();
    first.show();
    second.show();
    trayIcon.show();
    goneMeanwhile->show();

    ProcessDeclares::ProcessShowHideApp(false);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(trayIcon.isVisible());
    ProcessDeclares::ProcessShowHideApp(false); // hiding again forgets nothing
    goneMeanwhile.reset();

    ProcessDeclares::ProcessShowHideApp(true);
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    EXPECT_FALSE(closedBefore.isVisible());

    second.hide(); // closed by the user after the program came back
    ProcessDeclares::ProcessShowHideApp(true);
    EXPECT_FALSE(second.isVisible());
}

TEST(ProcessWindows, BringingToFrontActivatesTheGivenWindowOrAVisibleOne) {
    QWidget first;
    QWidget second;
    QWidget hidden;
    first.show();
    second.show();

    ProcessDeclares::ProcessBringAppToFront(&second);
    // Activation is granted by the window system some time after the call, so the test waits up to
    // 10 seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &second; }, 10000));
    ProcessDeclares::ProcessBringAppToFront(&first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &first; }, 10000));

    ProcessDeclares::ProcessBringAppToFront(&hidden); // a hidden window is not shown for it
    EXPECT_FALSE(hidden.isVisible());
    // Which visible window is activated instead is left open, so either one passes.
    EXPECT_TRUE(QApplication::activeWindow() == &first || QApplication::activeWindow() == &second);
}

// A system that answers "sysv" with the version given, or does not answer.
class FakeSystem : public platformInfo {
public:
    explicit FakeSystem(std::optional<qint32> version) : m_version(version) {}
    bool gestalt(const QString& selector, qint32& value) const override {
        // An unanswered query writes 0 and returns false, so the caller has to go by the returned
        // bool.
        value = selector == QLatin1String("sysv") && m_version ? *m_version : 0;
        return selector == QLatin1String("sysv") && m_version;
    }
    QString loginName() const override { return {}; }
    QString fullName() const override { return {}; }

private:
    std::optional<qint32> m_version;
};

// The windows raised, in order.
class RaiseRecorder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event to a widget that is raised; child widgets are left out because only
        // top-level windows count here.
        if (event->type() == QEvent::ZOrderChange && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            raised << watched;
        }
        return false;
    }
    QObjectList raised;
};

TEST(ProcessWindows, ToFrontWithAWindowRaisesOnlyItFromTheSystemVersionOn) {
    QWidget back;
    QWidget front;
    QWidget hiddenByTheProgram;
    back.show();
    front.show();
    hiddenByTheProgram.show();
    struct row {
        std::optional<qint32> version;
        bool withWindow;
        bool onlyFront;
    };
    // The threshold is 0x1020: that version raises only the given window, while 0x101F, one below,
    // raises all three. A system that gives no answer counts as too old, and without a window even
    // 0x1040 raises everything.
    const row rows[] = {
        {0x1020, true, true},        {0x1040, true, true},   {0x101F, true, false},
        {std::nullopt, true, false}, {0x1040, false, false},
    };
    for (const row& each : rows) {
        const FakeSystem system(each.version);
        hiddenByTheProgram.show();
        ProcessDeclares::ProcessShowHideApp(false);
        // Each row gets an empty recorder, attached after the hiding so that only events from
        // bringing to front are seen. Qt drops its filters when it is destroyed.
        RaiseRecorder recorder;
        for (QWidget* window : {&back, &front, &hiddenByTheProgram}) {
            window->installEventFilter(&recorder);
        }
        ProcessDeclares::ProcessBringAppToFront(each.withWindow ? &front : nullptr, &system);
        EXPECT_TRUE(hiddenByTheProgram.isVisible()); // the program comes back first
        if (each.onlyFront) {
            EXPECT_EQ(recorder.raised, QObjectList{&front});
        } else {
            EXPECT_EQ(recorder.raised.size(), 3);
            EXPECT_TRUE(recorder.raised.contains(&back));
            if (each.withWindow) {
                // The given window is raised last, so it ends up above the other two.
                EXPECT_EQ(recorder.raised.last(), &front);
            }
        }
    }
}

} // namespace
} // namespace pax

// The whole program on a desktop: an X display with a window manager, with and without a system
// tray, started as the login item starts it.

#include "node/nodeLayer.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"
#include "tests/app/desktop/desktopSession.h"
#include "tests/app/desktop/trayHost.h"

#include <QDBusArgument>
#include <QTest>

namespace pax::testing {
namespace {

// Upper bound in milliseconds for each wait below; a wait ends as soon as its condition holds, so
// just a failing run takes this long.
constexpr int kWaitMs = 60000;

// Ann's program, started at login on a desktop of the test's own.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        initializeNodeLayer(nullptr);
        QString whyNot;
        // A skip in SetUp keeps the test body from running, so a machine without these programs
        // reports the reason and not a failure.
        if (!session.start(whyNot)) {
            GTEST_SKIP() << whyNot.toStdString();
        }
        ann.extraEnvironment = session.environment();
        ann.extraArguments = {QStringLiteral("--at-login")};
    }
    qint64 pid() { return ann.process().processId(); }
    bool shows(const QString& state) { return session.windowStates(pid()).contains(state); }
    // Ends as the window system's logout does: the orderly quit, with 0.
    void endAnn() {
        ann.process().terminate();
        ASSERT_TRUE(ann.process().waitForFinished(kWaitMs));
        EXPECT_EQ(ann.process().exitCode(), 0);
    }

    // Members are destroyed in reverse order: ann goes first, while the desktop and the home
    // folder it was started with still exist.
    desktopSession session;
    QTemporaryDir homes;
    Program ann{QStringLiteral("Ann"), 1, AppFixture::freePort(), homes.path()};
};

TEST_F(Desktop, StartedAtLoginTheProgramWaitsInTheTrayAndItsIconBringsItBack) {
    // The watcher is on the bus before the program starts, so the program can find a tray at
    // start-up.
    trayHost tray(session.busAddress());
    ASSERT_TRUE(tray.serve());
    ann.start();
    // qWaitFor runs the event loop, which delivers the program's registration call to tray in this
    // same thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tray.registeredItems().isEmpty(); }, kWaitMs));
    const QString icon = tray.registeredItems().constFirst();

    // The menu answers once the start-up is over.
    trayMenuEntry menu;
    // Each try replaces menu, so what stays after the wait is the reading that held "Vacation";
    // the outline and the id of "Quit" below come from it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            menu = tray.menu(icon);
            return menu.outline().join(u',').contains(QStringLiteral("Vacation"));
        },
        kWaitMs));
    EXPECT_EQ(
        menu.outline(),
        QStringList({"Show Paxtell", "-", "Main Window", "Log Window", "-",
                     "Status [In|Out|Vacation|-|Custom...|Edit Status Options...]", "-", "Quit"}));
    EXPECT_EQ(tray.itemProperty(icon, QStringLiteral("Status")).toString(), "Active");
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.windowStates(pid()).isEmpty(); }, kWaitMs))
        << "no window on screen: " << session.windowStates(pid()).join(u' ').toStdString();

    ASSERT_TRUE(tray.activate(icon));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Normal")); }, kWaitMs));

    // Points into menu, which must stay unchanged until the click.
    const trayMenuEntry* quit = menu.find(QStringLiteral("Quit"));
    ASSERT_TRUE(quit);
    tray.click(icon, quit->id);
    ASSERT_TRUE(ann.process().waitForFinished(kWaitMs));
    EXPECT_EQ(ann.process().exitCode(), 0);
}

TEST_F(Desktop, WithoutATrayTheProgramStartedAtLoginStaysInTheTaskBarUntilStartedAgain) {
    ann.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Iconic")); }, kWaitMs));
    EXPECT_FALSE(shows(QStringLiteral("Normal")));
    // xprop prints an equals sign just for a property that is set.
    EXPECT_TRUE(session.windowProperty(pid(), QStringLiteral("_NET_WM_ICON")).contains(u'='))
        << "the window has the program's icon";
    EXPECT_EQ(session.windowProperty(pid(), QStringLiteral("WM_CLASS")),
              "WM_CLASS(STRING) = \"paxtell\", \"Paxtell\"")
        << "as the launcher entry names it";

    QProcess again;
    ann.extraArguments.clear(); // started by hand
    // The second start runs in its own process, which must end with 0 by itself, while pid() still
    // names the first, whose window must turn from Iconic to Normal.
    ann.start(again);
    ASSERT_TRUE(again.waitForFinished(kWaitMs));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Normal")); }, kWaitMs));
    endAnn();
}

} // namespace
} // namespace pax::testing

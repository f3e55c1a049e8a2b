/*
 * Drives a running program through the fixture's tray and login objects and checks what the
 * desktop sees of it: icon, tip, menu, launcher entry and login item. Each test calls start(),
 * acts by a click, a menu item or an activation event, then reads the fixture's records or the
 * files under the test's home. describe() turns a menu into text for one comparison, and
 * itemNamed() finds the item to trigger. Menu changes that arrive through the event loop are
 * awaited; the other results are checked straight after the action.
 */
#include "app/Menu.h"
#include "controls/hidingHandler.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "platform/xdgAutostartItems.h"
#include "platform/xdgLauncherEntry.h"
#include "roster/rosterData.h"
#include "settings/VKprefs.h"
#include "settings/startupItemsState.h"
#include "tests/app/AppFixture.h"
#include "ui/main/windowMain.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>

namespace pax::testing {
namespace {

// A file that cannot be opened reads as empty, so a missing launcher entry or icon shows up as a
// failed content check.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The items of a menu by their text ("-" for a separator), a submenu's own in brackets, checked
// ones marked with "*".
QStringList describe(const QMenu& menu) {
    QStringList rows;
    for (const QAction* item : menu.actions()) {
        QString row = item->isSeparator() ? QStringLiteral("-") : item->text();
        if (item->isChecked()) {
            row += u'*';
        }
        // The call for a submenu gives its rows, joined with "|" after the item's own text and
        // check mark: a Status item over In and Out becomes "Status [In|Out]".
        if (item->menu()) {
            row += QStringLiteral(" [") + describe(*item->menu()).join(u'|') + u']';
        }
        rows << row;
    }
    return rows;
}

// Looks at one level only and gives the first item with exactly this text, else null. An item of
// the Status menu is therefore found in two steps: "Status" first, then the choice in its menu.
QAction* itemNamed(const QMenu& menu, const QString& text) {
    for (QAction* item : menu.actions()) {
        if (item->text() == text) {
            return item;
        }
    }
    return nullptr;
}

using AppDesktop = AppFixture;

TEST_F(AppDesktop, TheTrayIconOffersTheWindowsTheStatusMenuAndQuit) {
    app& program = start();
    ASSERT_TRUE(tray.shown);
    EXPECT_EQ(tray.tip, "Paxtell");
    EXPECT_FALSE(tray.icon.isNull());
    ASSERT_EQ(tray.menu, program.trayMenu());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return describe(*tray.menu).join(u',').contains(QStringLiteral("Vacation")); }));
    EXPECT_EQ(
        describe(*tray.menu),
        QStringList({"Show Paxtell", "-", "Main Window", "Log Window", "-",
                     "Status [In|Out|Vacation|-|Custom...|Edit Status Options...]", "-", "Quit"}));

    // The Status menu's items themselves: a choice made there is the own status, and the check
    // mark follows it.
    QMenu* status = itemNamed(*tray.menu, "Status")->menu();
    itemNamed(*status, "Vacation")->trigger();
    const auto own = program.node()->destinationList()->destination(program.node()->myname());
    EXPECT_EQ(own->getData(rosterKeys::status), "Vacation");
    EXPECT_TRUE(itemNamed(*status, "Vacation")->isChecked());

    // Edited choices reach the tray's copy of the menu: the same items as the menu bar's.
    const QList<QAction*> before = status->actions();
    program.statusMenusSetup();
    const QMenu& barStatus = *program.menuBar()->menu(QStringLiteral("StatusMenu"));
    ASSERT_NE(barStatus.actions(), before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->actions() == barStatus.actions(); }));

    itemNamed(*tray.menu, "Log Window")->trigger();
    EXPECT_TRUE(program.theLogWin()->isVisible());

    itemNamed(*tray.menu, "Quit")->trigger();
    EXPECT_TRUE(program.quitRequested());
}

TEST_F(AppDesktop, TheCloseBoxHidesToTheIconWhoseClickOrMenuBringsTheProgramBack) {
    app& program = start();
    windowMain& roster = *program.theMainWin();
    ASSERT_TRUE(roster.isVisible());
    roster.close();
    EXPECT_FALSE(roster.isVisible());
    tray.click();
    EXPECT_TRUE(roster.isVisible());
    EXPECT_FALSE(program.inBackground());

    roster.close();
    itemNamed(*tray.menu, "Show Paxtell")->trigger();
    EXPECT_TRUE(roster.isVisible());

    // Without a tray the roster is minimized, and comes back as the program is started again.
    tray.available = false;
    roster.close();
    EXPECT_TRUE(roster.isVisible() && roster.isMinimized());
    ProcessDeclares::ProcessShowHideApp(true);
    EXPECT_FALSE(roster.isMinimized());
}

TEST_F(AppDesktop, AttentionMarksTheIconWhileInTheBackgroundUntilTheUserComesBack) {
    app& program = start();
    // Icons are compared as rendered 32 by 32 images, because QIcon has no equality of its own.
    const QImage plain = tray.icon.pixmap(32, 32).toImage();
    program.Event_Deactivate();
    program.requestAttention();
    EXPECT_TRUE(program.myHidingHandler()->attentionShown());
    EXPECT_NE(tray.icon.pixmap(32, 32).toImage(), plain);
    EXPECT_NE(tray.tip, "Paxtell");

    program.Event_Activate();
    EXPECT_FALSE(program.myHidingHandler()->attentionShown());
    EXPECT_EQ(tray.icon.pixmap(32, 32).toImage(), plain);
    EXPECT_EQ(tray.tip, "Paxtell");
}

TEST_F(AppDesktop, StartingKeepsTheLauncherEntryAndTheLoginItemCurrent) {
    const auto launcher = xdgLauncherEntry::forCurrentUser();
    // Checked before start() writes anything: the entry must lie in the test's home, or the run
    // would touch the real user's launcher.
    ASSERT_TRUE(launcher->entryPath().startsWith(home.path()));
    start();
    const QString programFile = environment().applicationFile;
    const QString exec = "Exec=\"" + programFile + "\"\n";
    EXPECT_TRUE(contents(launcher->entryPath()).contains(exec.toUtf8()));
    for (const int size : xdgLauncherEntry::iconSizes) {
        // A missing or unreadable icon file decodes to a null image of size 0 by 0, which fails
        // the size check.
        const QImage icon = QImage::fromData(contents(launcher->iconPath(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(login.calls.count("add " + programFile), 2)
        << "once as the first start turns launching on, once kept current";
    stop();

    // A later start keeps the login item as the setting says.
    QFile::remove(launcher->entryPath());
    login.calls.clear();
    {
        VKprefs prefs(storageFolder());
        prefs.setSave("startupState", Variant(std::make_shared<startupItemsState>(false, false)));
    }
    start();
    EXPECT_TRUE(QFile::exists(launcher->entryPath()));
    // The whole call list is compared, so an extra "add" would fail as well. The first flag
    // decides: false gives one "remove", true below gives one "add".
    EXPECT_EQ(login.calls, QStringList({"remove " + programFile}));
    stop();
    {
        VKprefs prefs(storageFolder());
        prefs.setSave("startupState", Variant(std::make_shared<startupItemsState>(true, false)));
    }
    login.calls.clear();
    start();
    EXPECT_EQ(login.calls, QStringList({"add " + programFile}));
}

} // namespace
} // namespace pax::testing

/*
 * Runs a whole program and checks how its main window works with the preferences, the menu bar and
 * the close box. Settings are stored before the start or changed while running, and the window
 * must show them either way. Menu commands go through the bar to the active window, so a test
 * shows and activates the window before choosing one. Closing the window hides the program until a
 * quit has been requested.
 */
#include "app/Menu.h"
#include "controls/ProcessWindows.h"
#include "roster/PXTmessenger.h"
#include "settings/TextAttributes.h"
#include "settings/VKnetworking.h"
#include "settings/VKprefs.h"
#include "tests/app/AppFixture.h"
#include "ui/main/HVdestsListBoxHandler.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/windowMain.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTest>

namespace pax::testing {
namespace {

class MainWindowInProgram : public AppFixture {
protected:
    // Shows the main window and makes it the active one, as the menu bar's commands need.
    windowMain& showMainWindow(app& program) {
        windowMain& window = *program.theMainWin();
        window.show();
        window.activateWindow();
        // The window system activates a window some time after the request, so a command chosen
        // before this wait could find no main window in front.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10000));
        return window;
    }
    bool enabled(app& program, const char* item) {
        // An item's enabled state is as old as the last enabling pass, so a pass runs before it is
        // read.
        program.menuBar()->updateItems();
        return program.menuBar()->item(QString::fromLatin1(item))->isEnabled();
    }
};

TEST_F(MainWindowInProgram, TheDisplaySettingsReachTheWindowAtStartAndOnChange) {
    app& program = start();
    windowMain& window = *program.theMainWin();
    EXPECT_TRUE(window.rowColours().useStatusColoring) << "the stored settings at start";
    EXPECT_TRUE(window.destsHandler()->useStatusColoring);
    EXPECT_EQ(window.rowColours().offLine, QColor(170, 170, 170));
    EXPECT_FALSE(window.destsHandler()->sortByLastName);

    VKprefs& prefs = *program.prefs();
    // No event loop runs between these changes and the checks below, so the window must take a
    // setting over while set() is still at work.
    prefs.set("useStatusColoring", Variant(false));
    prefs.set("onlineColor", Variant(Color{10, 20, 30}));
    prefs.set("offlineUsers", Variant(Color{40, 50, 60}));
    prefs.set("sortlast", Variant(true));
    auto style = std::make_shared<TextAttributes>(QStringLiteral("Sans"), 15);
    style->italic = true;
    prefs.set("styleMainWindow", Variant(style));

    EXPECT_FALSE(window.rowColours().useStatusColoring);
    EXPECT_FALSE(window.destsHandler()->useStatusColoring);
    EXPECT_EQ(window.rowColours().onLine, QColor(10, 20, 30));
    EXPECT_EQ(window.rowColours().offLine, QColor(40, 50, 60));
    EXPECT_TRUE(window.destsHandler()->sortByLastName);
    EXPECT_TRUE(window.users()->font().italic());
}

TEST_F(MainWindowInProgram, ToolsItemsActOnTheFrontMainWindow) {
    // The scan is set up in the data folder before the start: scanning of IP ranges on, with one
    // range on the test's port, and the UDP scan off.
    VKnetworking(dataFolder()).setSave("useUDPscan", Variant(false));
    VKnetworking(dataFolder()).setSave("IPscanningActive", Variant(true));
    VKnetworking(dataFolder())
        .setSave("IPscanningRangeList", Variant(QStringLiteral("127.0.0.5-6:%1:t=Lab").arg(port)));
    app& program = start();
    windowMain& window = showMainWindow(program);
    int admins = 0;
    // Stands in for the real administration window and counts how often one is made. The widget is
    // a child of the main window, which deletes it.
    window.makeWindowAdmin = [&]() -> QWidget* {
        ++admins;
        auto* admin = new QWidget(&window, Qt::Window);
        admin->show();
        return admin;
    };

    EXPECT_TRUE(enabled(program, "ToolsScanNetwork"));
    program.menuBar()->choose("ToolsScanNetwork");
    ASSERT_TRUE(program.messenger()->scanner()) << "the item started a scan";
    EXPECT_FALSE(enabled(program, "ToolsScanNetwork")) << "disabled while the scan runs";

    EXPECT_TRUE(enabled(program, "ToolsAdminister"));
    program.menuBar()->choose("ToolsAdminister");
    // Choosing the item again while its window is open must not make another, so the count stays
    // at one.
    program.menuBar()->choose("ToolsAdminister");
    EXPECT_EQ(admins, 1);

    QString proposed;
    // Receives the file dialog in place of the user: it notes the proposed name and then rejects
    // the dialog, so the command ends as if cancelled.
    window.saveDialogSeam = [&](QFileDialog& dialog) {
        proposed = dialog.selectedFiles().value(0);
        dialog.reject();
    };
    EXPECT_TRUE(enabled(program, "ToolsExport"));
    program.menuBar()->choose("ToolsExport");
    EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith("Paxtell Export "));
}

TEST_F(MainWindowInProgram, TheCloseBoxHidesTheProgramUnlessItQuits) {
    app& program = start();
    windowMain& window = showMainWindow(program);
    // close() returns false because the window turns the close event down and hides instead; after
    // the quit request below the same call is accepted.
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible()) << "hidden with the whole program";
    ProcessDeclares::ProcessShowHideApp(true); // what starting it again does
    EXPECT_TRUE(window.isVisible());

    program._FileQuit_Action();
    ASSERT_TRUE(program.quitRequested());
    EXPECT_TRUE(window.close());
}

} // namespace
} // namespace pax::testing

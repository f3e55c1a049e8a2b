/*
 * Drives the Window and File menus of a started program and checks which window each command acts
 * on. The fixture starts the program, keeps its main and log windows and adds three plain ones;
 * tests put windows in front, let updateItems refresh the menus and then trigger items by caption
 * or send the shortcut to a window. Menu contents are compared as lists of text rows. Because
 * Close, Minimize and Zoom go by the frontmost visible window, the order in which a test shows,
 * activates and hides windows decides the result.
 */
#include "app/Menu.h"
#include "app/windowMenuItem.h"
#include "tests/app/AppFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace pax::testing {
namespace {

// One row per item: caption (or "-"), keys and "off" when disabled.
QStringList describe(const QMenu& menu) {
    // A disabled item with a key reads, for example, "Close Ctrl+W off".
    QStringList rows;
    for (const QAction* item : menu.actions()) {
        QString row = item->isSeparator() ? QStringLiteral("-") : item->text();
        if (!item->shortcut().isEmpty()) {
            row += QLatin1Char(' ') + item->shortcut().toString();
        }
        if (!item->isEnabled()) {
            row += QStringLiteral(" off");
        }
        rows << row;
    }
    return rows;
}

// The program as started for the first time: the main window shown, the log window hidden,
// and a few windows of the program's own beside them.
class WindowMenuTest : public AppFixture {
protected:
    void SetUp() override {
        start();
        ASSERT_FALSE(program->quitRequested());
        mainWin = program->theMainWin();
        logWin = program->theLogWin();
        ASSERT_TRUE(mainWin->isVisible());
        ASSERT_FALSE(logWin->isVisible());
        for (QWidget* window : {&first, &second}) {
            window->resize(300, 200);
            window->show();
        }
        // Without WindowCloseButtonHint the window has a title but no close box. The flags are set
        // before it is first shown, since setWindowFlags hides a visible widget.
        noCloseBox.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }

    static void activate(QWidget& window) {
        window.activateWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10000));
    }
    void showInFront(QWidget& window) {
        window.show();
        activate(window);
    }

    Menu& menu() const { return *program->menuBar(); }
    QMenu& fileMenu() const { return *menu().menu(QStringLiteral("theFileMenu")); }
    QMenu& windowMenu() const { return *menu().menu(QStringLiteral("theWindowMenu")); }
    QStringList fileMenuNow() {
        menu().updateItems();
        return describe(fileMenu());
    }
    // Updates first, because an update may change the File items, then triggers the first match,
    // Window items before File items. An unknown caption is a failure that does not stop the test.
    void choose(const QString& caption) {
        menu().updateItems();
        for (QAction* item : windowMenu().actions() + fileMenu().actions()) {
            if (item->text() == caption) {
                item->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no item " << caption.toStdString();
    }
    void hideAll() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            window->hide();
        }
    }

    windowMain* mainWin = nullptr;
    WindowLog* logWin = nullptr;
    QWidget first, second, noCloseBox;
};

TEST_F(WindowMenuTest, TheWindowMenuHoldsItsItemsAlwaysEnabled) {
    const QStringList expected = {
        "Minimize Ctrl+M",   "Zoom", "-", "Main Window", "Log Window Ctrl+L", "-",
        "Bring All To Front"};
    EXPECT_EQ(describe(windowMenu()), expected);
    hideAll();
    menu().updateItems();
    EXPECT_EQ(describe(windowMenu()), expected);

    QStringList types;
    for (QAction* item : windowMenu().actions()) {
        // Separators must be windowMenuItem objects too; their type is the empty string.
        auto* windowItem = dynamic_cast<windowMenuItem*>(item);
        ASSERT_NE(windowItem, nullptr);
        types << windowItem->type();
    }
    EXPECT_EQ(types, (QStringList{"minimize", "zoom", "", "WindowMain", "WindowLog", "",
                                  "bringAllToFront"}));
}

TEST_F(WindowMenuTest, FileHoldsOneCloseForTheFrontmostVisibleWindowAtEveryUpdate) {
    const QStringList closable = {"Close Ctrl+W", "-", "Quit Ctrl+Q"};
    const QStringList notClosable = {"Close Ctrl+W off", "-", "Quit Ctrl+Q"};
    activate(*mainWin);
    EXPECT_EQ(fileMenuNow(), closable);
    // The second update must not add another Close item.
    EXPECT_EQ(fileMenuNow(), closable);

    showInFront(noCloseBox);
    EXPECT_EQ(fileMenuNow(), notClosable);
    // A window that was in front and is hidden now is passed over.
    showInFront(first);
    // noCloseBox is next in line behind first, so Close goes off although mainWin, further back,
    // could be closed.
    first.hide();
    EXPECT_EQ(fileMenuNow(), notClosable);

    hideAll();
    // With nothing visible, Close and its separator go away together.
    EXPECT_EQ(fileMenuNow(), QStringList{"Quit Ctrl+Q"});
    EXPECT_EQ(fileMenuNow(), QStringList{"Quit Ctrl+Q"});
    // No Close item was left to renew the menu, yet the next update brings it back.
    showInFront(second);
    EXPECT_EQ(fileMenuNow(), closable);
}

TEST_F(WindowMenuTest, CloseClosesOnlyTheFrontmostVisibleWindowByItemAndByKey) {
    showInFront(first);
    showInFront(second);
    choose(QStringLiteral("Close"));
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(mainWin->isVisible());

    showInFront(*logWin);
    // Sent to the log window, not the main one: the shortcut must work there and close that
    // window.
    QTest::keyClick(logWin, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(logWin->isVisible());
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(mainWin->isVisible());

    // The front window is the one of the moment the item is chosen.
    menu().updateItems();
    QAction* close = fileMenu().actions().value(0);
    ASSERT_TRUE(close && close->isEnabled());
    showInFront(noCloseBox);
    // Triggered without another updateItems, so the item is still enabled from before noCloseBox
    // came forward. The target is looked up at this moment, and it closes even without a close
    // box.
    close->trigger();
    EXPECT_FALSE(noCloseBox.isVisible());
    EXPECT_TRUE(first.isVisible());
}

TEST_F(WindowMenuTest, MinimizeAndZoomActOnTheFrontmostVisibleWindowOnly) {
    showInFront(first);
    showInFront(second);
    // second stays the last activated window but is hidden, so the commands must fall to first.
    second.hide();
    choose(QStringLiteral("Zoom"));
    EXPECT_TRUE(first.isMaximized());
    EXPECT_FALSE(second.isMaximized());
    EXPECT_FALSE(mainWin->isMaximized());
    choose(QStringLiteral("Zoom")); // again: back to the user's size
    EXPECT_FALSE(first.isMaximized());

    QTest::keyClick(&first, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(first.isMinimized());
    EXPECT_FALSE(mainWin->isMinimized());
    EXPECT_FALSE(second.isMinimized());

    hideAll();
    // The items stay enabled with no window visible, so choosing them must simply do nothing.
    choose(QStringLiteral("Minimize"));
    choose(QStringLiteral("Zoom"));
    // first is left out because it was minimized above.
    for (QWidget* window : {static_cast<QWidget*>(mainWin), &second}) {
        EXPECT_EQ(window->windowState(), Qt::WindowNoState);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(WindowMenuTest, TheMainAndLogWindowItemsShowTheirWindowsInFront) {
    mainWin->hide();
    showInFront(first);
    choose(QStringLiteral("Main Window"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == mainWin; }, 10000));

    QTest::keyClick(mainWin, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(logWin->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == logWin; }, 10000));
    // The log's own key works from a window without the menu bar while the main one is hidden.
    logWin->hide();
    mainWin->hide();
    showInFront(first);
    QTest::keyClick(&first, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(logWin->isVisible());
}

TEST_F(WindowMenuTest, BringAllToFrontShowsNoHiddenWindow) {
    showInFront(first);
    showInFront(second);
    // Leaves the main window in front of second and first; the command must keep it active.
    activate(*mainWin);
    choose(QStringLiteral("Bring All To Front"));
    EXPECT_FALSE(logWin->isVisible());
    EXPECT_FALSE(noCloseBox.isVisible());
    EXPECT_TRUE(first.isVisible() && second.isVisible() && mainWin->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), mainWin);
}

} // namespace
} // namespace pax::testing

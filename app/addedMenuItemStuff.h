#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QMenu;
class QWidget;

namespace pax {

class Menu;

// The items the program adds to the menu bar at start-up: the Window menu's (minimize, zoom, the
// main and log windows, bring all to front) and the Close item with its separator at the top of
// the File menu. They are not bound by name: each item carries out its own action. Lives as a
// child of the menu bar.
class addedMenuItemStuff : public QObject {
public:
    // What the Window menu's items do that belongs to the application. Empty ones do nothing.
    struct services {
        std::function<void()> showMainWindow;
        std::function<void()> showLogWindow;
        std::function<void()> showHidingWindows;
        // Brings the program with all its windows to the front.
        std::function<void()> bringAppToFront;
    };

    addedMenuItemStuff(Menu& menu, services context);

    // Appends the Window menu's items; once, at start-up. The flag is not used.
    void windowMenuSetUp(bool unused);
    // Rebuilds the top of the File menu for the frontmost visible window: "Close" (enabled when
    // that window has a close box) and a separator, or nothing when no window is visible. Run at
    // start-up and at every menu update, so exactly one Close item stands above Quit.
    void fileMenuSetup();
    // The first visible window of the program, front to back; null when none is.
    QWidget* getFrontmostVisibleWindow() const;
    // The program's windows, front to back, as the menu bar keeps them.
    QList<QWidget*> windowsFrontToBack() const;

    const services& context() const { return m_context; }

    // Whether the window shows a close box, as Close is enabled for it.
    static bool hasCloseBox(const QWidget& window);

private:
    QMenu* fileMenu() const;

    Menu& m_menu;
    services m_context;
};

} // namespace pax

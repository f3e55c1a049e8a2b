#pragma once

#include "core/Timer.h"
#include "storage/prefsClient.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace pax {

class systemTray;

// The frame of a window hider that sends the program's windows to a system-tray icon; only
// showWindow does anything here.
class hidingHandler : public prefsClient {
public:
    explicit hidingHandler(QWidget* window);
    ~hidingHandler() override;

    void prefChanged(const QString& key, const Variant& newValue, const Variant& oldValue) override;
    virtual void setSTonly(bool flag);
    virtual void wstMouseLeftButtonDown();
    virtual void showHidingWindows();
    // Shows the window, restored when it was minimized.
    virtual void showWindow(QWidget* window);
    virtual void removeWST();
    virtual void addWST();

protected:
    QPointer<QWidget> myWin;
    bool STonly = false;
};

// The main window's hider. While the desktop has a system tray the program keeps its icon there
// for the whole run, and hiding the program hides its windows: a click on the icon, the icon's
// menu or starting the program again brings them back. Without a tray, hiding minimizes the
// windows (the main window always among them), so the task bar keeps the program's entry.
class PXTHidingHandler : public hidingHandler {
public:
    // How the icon looks, and how it looks while the program asks for the user's attention.
    struct look {
        QIcon icon;
        QString tip;
        QIcon attentionIcon;
        QString attentionTip;
    };

    // The tray and the menu must outlive the hider. timers drive the look for a tray that comes
    // later (empty: the event loop's).
    PXTHidingHandler(QWidget* window, systemTray& tray, look appearance, QMenu* menu,
                     const timerDriverFactory& timers = {});
    // A hider without a tray: hiding minimizes.
    explicit PXTHidingHandler(QWidget* window);
    ~PXTHidingHandler() override;

    // Brings the program with its windows to the front; run after a click on the icon has
    // brought back the hidden windows. Empty: nothing more.
    std::function<void()> bringBack;

    // Shows the icon while the desktop has a tray; without one, looks again after trayLookMs,
    // the wait doubling after each look up to trayLookLongestMs, until it has.
    void addWST() override;
    void removeWST() override;
    // A click on the icon: the windows come back, the attention mark goes.
    void wstMouseLeftButtonDown() override;
    // Brings back the windows that goIntoHiding hid or minimized.
    void showHidingWindows() override;
    // Hides the program's windows while the icon is shown, else minimizes them.
    virtual void goIntoHiding();

    // Marks the icon (or takes the mark away) while the program wants the user's attention.
    void setAttention(bool wanted);
    bool attentionShown() const { return m_attention; }
    bool iconShown() const { return m_iconShown; }

    static constexpr int trayLookMs = 10000;
    static constexpr int trayLookLongestMs = 60000;

private:
    void showIcon();

    systemTray* m_tray = nullptr;
    look m_look;
    QPointer<QMenu> m_menu;
    std::unique_ptr<timerDriver> m_lookForTray;
    int m_trayLookMs = trayLookMs;
    bool m_iconShown = false;
    bool m_attention = false;
};

} // namespace pax

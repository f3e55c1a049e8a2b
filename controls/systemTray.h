#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace pax {

// The desktop's system tray, where the program keeps its icon while it runs: Qt's in the
// program, a fake in tests.
class systemTray {
public:
    virtual ~systemTray() = default;
    // Whether the desktop shows tray icons now; it may have none, or get one later (the panel of
    // a desktop often starts after the programs started at login).
    virtual bool isAvailable() const = 0;
    // Shows the icon with its tip and its menu, or changes them while it is shown. The menu must
    // stay until hide.
    virtual void show(const QIcon& icon, const QString& tip, QMenu* menu) = 0;
    virtual void hide() = 0;

    // Runs when the user clicks the icon (not when he opens its menu).
    std::function<void()> clicked;
};

// The desktop's own, through QSystemTrayIcon.
class qtSystemTray : public systemTray {
public:
    qtSystemTray();
    ~qtSystemTray() override;

    bool isAvailable() const override;
    void show(const QIcon& icon, const QString& tip, QMenu* menu) override;
    void hide() override;

private:
    // Made at the first show with a tray there: Qt settles the kind of tray (a notifier service
    // or an embedding one) when the icon is made, so one made too early would never show.
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace pax

#pragma once

#include "controls/systemTray.h"

#include <QMenu>
#include <QPointer>

namespace pax::testing {

// A tray that is there or not as a test says, and shows what the program gave it last.
class FakeSystemTray : public systemTray {
public:
    bool isAvailable() const override { return available; }
    void show(const QIcon& shownIcon, const QString& shownTip, QMenu* shownMenu) override {
        shown = true;
        icon = shownIcon;
        tip = shownTip;
        menu = shownMenu;
    }
    void hide() override {
        shown = false;
        menu = nullptr;
    }
    // The user's click on the icon.
    void click() const {
        if (shown && clicked) {
            clicked();
        }
    }

    bool available = true;
    bool shown = false;
    QIcon icon;
    QString tip;
    QPointer<QMenu> menu;
};

} // namespace pax::testing

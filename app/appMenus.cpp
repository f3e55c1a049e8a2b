// The menu bar and the application's menu commands.

#include "app/Menu.h"
#include "app/app.h"
#include "app/keyboardState.h"
#include "ui/main/windowMain.h"

#include <QAction>
#include <QMenu>

namespace pax {

void app::makeMenuBar() {
    auto* menu = new Menu();
    const std::pair<const char*, bool (app::*)()> handlers[] = {
        {"EditPrefs", &app::_EditPrefs_Action},
        {"AppleAbout", &app::_AppleAbout_Action},
        {"HelpLocal", &app::_HelpLocal_Action},
        {"HelpBRCwebsite", &app::_HelpBRCwebsite_Action},
        {"HelpDownloadPDF", &app::_HelpDownloadPDF_Action},
        {"HelpNewVersion", &app::_HelpNewVersion_Action},
        {"EditNetworking", &app::_EditNetworking_Action},
        {"EditUsers", &app::_EditUsers_Action},
        {"FileQuit", &app::_FileQuit_Action},
        {"HelpSupport", &app::_HelpSupport_Action},
        {"EditStatusList", &app::_EditStatusList_Action},
        {"StatusCustom", &app::_StatusCustom_Action},
        {"EditName", &app::_EditName_Action},
    };
    for (const auto& [name, handler] : handlers) {
        menu->bind(QString::fromLatin1(name), [this, handler] { return (this->*handler)(); });
    }
    menu->enableMenuItems = [this] { Event_EnableMenuItems(); };
    m_theMainWin->setMenuBar(menu);
    m_menu = menu;
}

void app::Event_EnableMenuItems() {
    if (!m_menu) {
        return;
    }
    for (const char* name :
         {"AppleAbout", "EditPrefs", "EditName", "EditNetworking", "EditStatusList", "EditUsers",
          "HelpDownloadPDF", "HelpBRCwebsite", "HelpLocal", "HelpNewVersion", "HelpSupport"}) {
        if (QAction* item = m_menu->item(QString::fromLatin1(name))) {
            item->setEnabled(true);
        }
    }
    const bool optionQuit =
        m_environment.keyboard->optionKeyDown() && m_environment.keyboard->commandKeyDown();
    if (QAction* quitItem = m_menu->item(QStringLiteral("FileQuit"))) {
        quitItem->setShortcut(optionQuit ? QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q)
                                         : QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    if (QMenu* status = m_menu->menu(QStringLiteral("StatusMenu"))) {
        for (QAction* item : status->actions()) {
            item->setEnabled(true);
        }
    }
}

bool app::_EditPrefs_Action() {
    return false;
}
bool app::_AppleAbout_Action() {
    return false;
}
bool app::_HelpLocal_Action() {
    return false;
}
bool app::_HelpBRCwebsite_Action() {
    return false;
}
bool app::_HelpDownloadPDF_Action() {
    return false;
}
bool app::_HelpNewVersion_Action() {
    return false;
}
bool app::_EditNetworking_Action() {
    return false;
}
bool app::_EditUsers_Action() {
    return false;
}
bool app::_HelpSupport_Action() {
    return false;
}
bool app::_EditName_Action() {
    return false;
}

// A Quit while the goodbyes are under way is ignored: the first one's wait ends the program.
bool app::_FileQuit_Action() {
    if (!m_quitting && !quitRequest(false)) {
        endRun(0);
    }
    return true;
}

} // namespace pax

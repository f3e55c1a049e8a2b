// The menu bar and the application's menu commands.

#include "app/Menu.h"
#include "app/addedMenuItemStuff.h"
#include "app/app.h"
#include "app/bundleResources.h"
#include "app/keyboardState.h"
#include "app/windowAbout.h"
#include "controls/ProcessWindows.h"
#include "controls/hidingHandler.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "settings/VKprefs.h"
#include "settings/namePrompt.h"
#include "settings/userIdentity.h"
#include "ui/main/windowMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace pax {

namespace {

const QString kManualName = QStringLiteral("Paxtell 2 Manual.pdf");

// The base as "https://" and a host (a port may follow), nothing else; else an empty address.
QUrl webSiteBase(const QString& text) {
    const QUrl base(text, QUrl::StrictMode);
    const bool plain = base.isValid() && base.scheme() == QLatin1String("https") &&
                       !base.host().isEmpty() && base.userInfo().isEmpty() &&
                       (base.path().isEmpty() || base.path() == QLatin1String("/")) &&
                       !base.hasQuery() && !base.hasFragment();
    return plain ? base : QUrl();
}

// Hands the address to the desktop, which opens it with the user's own application for it.
void openUrl(const appEnvironment& environment, const QUrl& address) {
    if (environment.openUrl) {
        environment.openUrl(address);
    } else {
        QDesktopServices::openUrl(address);
    }
}

// Shown as the window hider shows a window, which brings it to the front.
void showInFront(QWidget& window, hidingHandler* hider) {
    if (hider) {
        hider->showWindow(&window);
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}

// The windows and the hider as they are when an item is chosen; the application's members,
// which outlive the menu bar.
addedMenuItemStuff::services windowMenuServices(const QPointer<windowMain>& mainWin,
                                                const QPointer<WindowLog>& logWin,
                                                const std::unique_ptr<PXTHidingHandler>& hider) {
    addedMenuItemStuff::services services;
    services.showMainWindow = [&mainWin, &hider] {
        if (mainWin) {
            showInFront(*mainWin, hider.get());
        }
    };
    services.showLogWindow = [&logWin] {
        if (logWin) {
            logWin->showLog();
        }
    };
    services.showHidingWindows = [&hider] {
        if (hider) {
            hider->showHidingWindows();
        }
    };
    services.bringAppToFront = [] { ProcessDeclares::ProcessBringAppToFront(); };
    return services;
}

} // namespace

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
    // The File menu's Close follows the front window at every menu update; the Window menu's
    // items are made once.
    auto* added = new addedMenuItemStuff(
        *menu, windowMenuServices(m_theMainWin, m_theLogWin, m_myHidingHandler));
    menu->renewAddedItems = [added] { added->fileMenuSetup(); };
    added->fileMenuSetup();
    added->windowMenuSetUp(false);
}

void app::Event_EnableMenuItems() {
    if (!m_menu) {
        return;
    }
    for (const char* name : {"AppleAbout", "EditPrefs", "EditName", "EditNetworking",
                             "EditStatusList", "EditUsers", "HelpLocal"}) {
        if (QAction* item = m_menu->item(QString::fromLatin1(name))) {
            item->setEnabled(true);
        }
    }
    // Greyed while no web site is set: they would open nothing.
    const bool webSiteSet = !webSite().isEmpty();
    for (const char* name :
         {"HelpDownloadPDF", "HelpBRCwebsite", "HelpNewVersion", "HelpSupport"}) {
        if (QAction* item = m_menu->item(QString::fromLatin1(name))) {
            item->setEnabled(webSiteSet);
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
    if (commandWindows.openPreferences) {
        commandWindows.openPreferences(currentPrefGroup);
    }
    return false;
}

windowAbout* app::aboutWindow() const {
    return m_aboutWindow;
}

// About again while the window is open shows that window: Alt is read only as one opens.
bool app::_AppleAbout_Action() {
    if (!m_aboutWindow) {
        m_aboutWindow = new windowAbout(*m_environment.keyboard, resources().AboutBox(),
                                        resources().logoBig(), m_environment.timers, m_theMainWin);
    }
    m_aboutWindow->setVersion(shortVersion());
    m_aboutWindow->show();
    m_aboutWindow->raise();
    m_aboutWindow->activateWindow();
    return false;
}

// Only the manual's own name in the program's own folder is ever opened.
bool app::_HelpLocal_Action() {
    const QFileInfo manual(QDir(getDictionaryFolder()).filePath(kManualName));
    if (manual.isFile()) {
        openUrl(m_environment, QUrl::fromLocalFile(manual.absoluteFilePath()));
    }
    return false;
}
bool app::_HelpBRCwebsite_Action() {
    openWebPage(QString());
    return false;
}
bool app::_HelpDownloadPDF_Action() {
    openWebPage(QStringLiteral("/download/files/Paxtell_2_Mac_Manual.pdf"));
    return false;
}
bool app::_HelpNewVersion_Action() {
    openWebPage(QStringLiteral("/cgi/vcheck.cgi"), QStringLiteral("p=14&v=") + shortVersion());
    return false;
}
bool app::_HelpSupport_Action() {
    openWebPage(QStringLiteral("/support"));
    return false;
}

QUrl app::webSite() const {
    return webSiteBase(m_prefs ? m_prefs->get(webSiteKey).toText().trimmed() : QString());
}

void app::openWebPage(const QString& path, const QString& query) {
    QUrl page = webSite();
    if (page.isEmpty()) {
        return;
    }
    page.setPath(path);
    if (!query.isEmpty()) {
        page.setQuery(query);
    }
    openUrl(m_environment, page);
}

bool app::_EditNetworking_Action() {
    if (commandWindows.showNetworking) {
        commandWindows.showNetworking();
    }
    return false;
}

bool app::_EditUsers_Action() {
    usersSheet* sheet = commandWindows.users ? commandWindows.users() : nullptr;
    if (!m_theMainWin || !sheet) {
        return false;
    }
    sizeUsersSheet(*sheet);
    sheet->showAsSheetOf(*m_theMainWin);
    return false;
}

// Room for every user at 16 pixels a row, within the main window less 30; never smaller.
void app::sizeUsersSheet(usersSheet& sheet) const {
    const TQdestinationList* directory = m_node ? m_node->destinationList() : nullptr;
    const qsizetype users = directory ? directory->len() : 0;
    const int growth = int(16 * users) - sheet.usersListHeight();
    if (growth <= 0) {
        return;
    }
    const int highest = m_theMainWin->height() - 30;
    sheet.setHeight(sheet.height() + growth > highest ? highest : sheet.height() + growth);
}

// A change of letter case only is a rename: the peers and the directory take the name as typed.
bool app::_EditName_Action() {
    if (!m_identity || !m_node) {
        return false;
    }
    QString name = m_identity->get(QStringLiteral("name")).toText();
    const QString title = QStringLiteral("Change Name");
    const bool confirmed = commandWindows.askNewName ? commandWindows.askNewName(name, title)
                                                     : m_environment.names->askForName(name, title);
    if (confirmed && name.compare(m_node->myname(), Qt::CaseSensitive) != 0) {
        m_identity->set(QStringLiteral("name"), Variant(name));
        m_identity->save();
    }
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

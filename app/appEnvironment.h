#pragma once

#include "core/Timer.h"
#include "platform/Files.h"
#include "storage/PreferencesStuff.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace pax {

class alertQuestions;
class attentionRequests;
class soundPlayer;
class bonjourAdapterFactory;
class Clock;
class keyboardState;
class MenuBackend;
class movieComponentInfo;
class loginItems;
class namePrompt;
class networkInformation;
class screenSet;
class systemTray;

// Names a runtime failure of one of the kinds the program survives, and lets the user go on.
class internalErrorWindow {
public:
    virtual ~internalErrorWindow() = default;
    virtual void showInternalError(const QString& kind) = 0;
};

// Everything at the edges of the machine that the application object reaches: the program
// passes the real ones (null or empty fields mean the system's own), tests pass fakes. Objects
// given must outlive the application object.
struct appEnvironment {
    const Clock* clock = nullptr;                      // wall time and ticks since boot
    keyboardState* keyboard = nullptr;                 // the modifier keys held
    bonjourAdapterFactory* bonjour = nullptr;          // the Bonjour daemon
    std::shared_ptr<const networkInformation> network; // interfaces and broadcast address
    QHostAddress bindAddress;                          // null: every interface
    namePrompt* names = nullptr;                       // the first run's name dialog
    alertQuestions* questions = nullptr;               // modal yes/no questions
    loginItems* login = nullptr;                       // the user's autostart entries
    internalErrorWindow* internalErrors = nullptr;     // null: a line on standard error
    std::function<void(const QString&)> showReport;    // empty: a message box
    std::function<void(int)> endEventLoops;            // empty: QCoreApplication::exit
    soundPlayer* player = nullptr;                     // null: libcanberra
    attentionRequests* attention = nullptr;            // null: the window system's
    QString resourceRoot; // the program's pictures and sound; empty: the compiled-in ones
    std::shared_ptr<const screenSet> screens;                 // null: the desktop's
    timerDriverFactory timers;                                // empty: the event loop's
    QString runtimeFolder;                                    // the single copy's; empty: XDG's
    QString machineFolder = PreferencesStuff::kMachineFolder; // the shared directory's
    // This program, for the login items and the launcher entry; its folder holds the resources
    // folder. Empty: the running one.
    QString applicationFile;
    // Started by the login item (with its argument): the program may start hidden.
    bool launchedAtLogin = false;
    systemTray* tray = nullptr; // where the program keeps its icon; null: the desktop's
    std::function<void(const QString&)> stepDone; // hears the start-up's steps as they end
    QString applicationsFolder; // where version 1's program lies; empty: this program's folder
    // The firewall's settings, a property list that is only read; empty: none.
    QString firewallSettingsFile;
    // A one-button alert of the given kind; empty: SystemAlerts::SystemAlert.
    std::function<void(qint32 type, const QString&, const QString&)> showAlert;
    MenuBackend* menus = nullptr; // run-time pop-up menus; null: qtMenuBackend()
    // Opens a web page or a file with the desktop's application for it; empty: QDesktopServices.
    std::function<bool(const QUrl&)> openUrl;
    // The file system of the message stores and received bundles; null: the disk's.
    std::shared_ptr<Files> files;
    // The sound table's system folder; empty: the sound theme's in $XDG_DATA_DIRS.
    QString systemSoundsFolder;
    // Whether the movie component is installed; null: it is not.
    const movieComponentInfo* movies = nullptr;
};

} // namespace pax

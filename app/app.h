#pragma once

#include "app/Menu.h"
#include "app/ProcessDeclares.h"
#include "app/appEnvironment.h"
#include "app/menuWindows.h"
#include "app/quitTimer.h"
#include "core/Registration.h"
#include "core/betaStuff.h"
#include "messenger/TQmessengerClient.h"
#include "net/TQnetContext.h"
#include "net/TQnodeClient.h"
#include "node/TQnodeContext.h"
#include "roster/HVstatusListClient.h"
#include "roster/listeningSideControl.h"
#include "roster/networkScanRequests.h"
#include "roster/rosterNotifier.h"
#include "roster/timerApplication.h"
#include "storage/prefsClient.h"
#include "ui/main/WindowLog.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowMainContext.h"

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace pax {

class attentionRequests;
class autoMailDeleter;
class bundleResources;
class PXTHidingHandler;
class systemTray;
class notification;
class sounds;
class soundMoviePlayer;
class soundPlayer;
class WindowQuickTimeFails;
class TQattacher;
class TQtransferProgress;
class bonjourAdapterFactory;
class HVstatusList;
class windowRebuildNotice;
class logger;
class MenuBackend;
class myFactory;
class PXTmessenger;
class randomGetter;
class scanListeningSide;
class scanStarter;
class scanTimer;
class SleepHandler;
class StorageFolders;
class TQnode;
class TQnodeServerFactory;
class TQserver;
class userIdentity;
class VKnetworking;
class VKprefs;
class version1Importer;
class windowAbout;
class windowName;
class windowSetStatus;

// The application object: made once, it makes every long-lived object of the program in
// Event_Open, in the order the rest of the system relies on, owns them for the run and is the
// context through which the engine, the timers and the windows reach each other.
class app : public QObject,
            public prefsClient,
            public TQnodeClient,
            public TQmessengerClient,
            public TQnodeContext,
            public TQnetContext,
            public rosterNotifier,
            public HVstatusListClient,
            public timerApplication,
            public listeningSideControl,
            public networkScanRequests,
            public betaStuff::ReportHost {
public:
    // The program's creator code, which also names its single-copy socket.
    static inline const QString creatorCode = QStringLiteral("BRCQ");
    // The program's short version, as peers and the identity file see it.
    static QString shortVersion();

    explicit app(appEnvironment environment = {});
    ~app() override;
    app(const app&) = delete;
    app& operator=(const app&) = delete;

    // The start-up: makes everything, or ends early (another copy runs, the user cancelled the
    // name, a failure was reported); see quitRequested.
    void Event_Open();
    // Set when the program is to end with exitCode, during start-up or later.
    bool quitRequested() const { return m_exitCode.has_value(); }
    int exitCode() const { return m_exitCode.value_or(0); }
    // The first request decides the code; the event loops end with it.
    void endRun(int exitCode);
    // The exception reporter's: it ends the program only after a failure, so never with 0.
    // During the start-up it also ends the start-up, as an EndException.
    void quit(int exitCode) override;

    void Event_Activate();
    void Event_Deactivate();
    // Before a menu shows: enables the application's items and sets Quit's key.
    void Event_EnableMenuItems();
    // A failure that reached the event loop: true when it is one of the kinds the program
    // survives (the internal-error window names it), false when the program must end.
    bool Event_UnhandledException(const std::exception& failure);

    // --- folders --------------------------------------------------------------------------------
    QString getFolderStorage();
    QString getFolderData();
    // The program's resources folder, else the program's own folder.
    QString getDictionaryFolder() const;
    // Warns when the machine's firewall keeps peers from reaching port. Only reads the firewall's
    // settings file; a file that cannot be read, or holds no such settings, shows nothing.
    void checkFirewall(qint32 port);

    // --- menu commands ------------------------------------------------------------------------
    bool _EditPrefs_Action();
    bool _AppleAbout_Action();
    bool _HelpLocal_Action();
    bool _HelpBRCwebsite_Action();
    bool _HelpDownloadPDF_Action();
    bool _HelpNewVersion_Action();
    bool _EditNetworking_Action();
    bool _EditUsers_Action();
    bool _FileQuit_Action();
    bool _HelpSupport_Action();
    bool _EditStatusList_Action();
    bool _StatusCustom_Action();
    bool _EditName_Action();
    // The windows these commands open that are made elsewhere; set before the first command.
    menuWindows commandWindows;
    // The About window while it is open, else null.
    windowAbout* aboutWindow() const;
    // The main settings key of the web site's base address ("https://" and a host, a port may
    // follow). Empty, the default, or any other address: the web commands are disabled and open
    // nothing. Peers' settings mail never changes it.
    static inline const QString webSiteKey = QStringLiteral("webSite");

    // --- hiding and the tray icon --------------------------------------------------------------
    // Hides the program: to its tray icon, or minimized where the desktop has no tray.
    void hideApplication();
    PXTHidingHandler* myHidingHandler() const { return m_myHidingHandler.get(); }
    // The tray icon's menu: the program's windows, the Status menu and Quit.
    QMenu* trayMenu() const { return m_trayMenu.get(); }
    // The program's icon, from its own pictures; null when the picture is missing.
    static QIcon programIcon(const QString& resourceRoot = QString());
    // The icon as the tray shows it while the program asks for the user's attention.
    static QIcon attentionIcon(const QString& resourceRoot = QString());

    // --- name dialog ----------------------------------------------------------------------------
    // Whether name may be used: only the letters A-Z and a-z, the digits, the space and , . ' - ( )
    // and, while the node exists, no user's name in any letter case but exempt's in other
    // capitals (exempt: the local user's name when not given). False with showAlert: an alert has
    // said why.
    bool validateName(const QString& name, bool showAlert);
    bool validateName(const QString& name, bool showAlert, const QString& exempt);
    // The name dialog with name proposed (empty title: the welcome mode); true with the new name.
    bool askNameInDialog(QString& name, const QString& title);
    // Shows the name dialog modally until it is hidden; empty: its exec().
    std::function<void(windowName&)> runNameDialog;

    // --- application services -----------------------------------------------------------------
    // Puts the built-in sound into the table as "Paxtell Status Change" at volume 100.
    void fillDefaultSoundList(sounds& table);
    // Sends a message of the type through the messenger; the last five are not used.
    void send(const QString& type, const QString& body, const QStringList& destinations,
              std::shared_ptr<TQattacher> attacher, const QString& unused1,
              TQtransferProgress* progress, bool unused2, const QImage* unused3, double unused4,
              bool unused5);
    static void setClassicListStyle(QWidget& list);
    // Seconds of one unit: 0 minute, 1 hour, 2 day, 3 week, 4 month of 30.5 days; else 0.
    static double timeUnitsToSeconds(qint32 code);
    // The log window, else the main window, when it is the front window and visible; else null.
    QWidget* getFrontWindow() const;
    void refreshFloater() {}
    // Made at the first call (it needs the data folder).
    bundleResources& resources();
    sounds* soundList() const { return m_soundList.get(); }
    // --- sounds ---------------------------------------------------------------------------------
    // The identity file's key of the movie component's download site; empty: no link. It lives
    // there because the main settings travel to peers.
    static inline const QString quickTimeHostKey = QStringLiteral("quickTimeHost");
    soundMoviePlayer* mySoundMoviePlayer() const { return m_mySoundMoviePlayer.get(); }
    // The movie-component notice: the open one, else a new one (not yet shown).
    WindowQuickTimeFails* quickTimeNotice();

    // --- prefsClient, TQnodeClient, TQmessengerClient ----------------------------------------
    void prefChanged(const QString& key, const Variant& newValue, const Variant& oldValue) override;
    std::shared_ptr<TQencryption> TQnodeClientMakeCrypter(const QString& type,
                                                          QString& error) override;
    void TQmessengerClientNewMessage(TQmessage& message, TQenvelope& envelope) override;
    void TQmessengerClientFolderChanged(qint32 folder) override;
    void TQmessengerClientMessageChanged(TQenvelope& envelope) override;
    void TQmessengerClientMessageAddedToFolder(TQenvelope& envelope) override;
    void TQmessengerClientMessageDeletedFromFolder(const QString& messageID,
                                                   qint32 folder) override;
    bool TQmessengerClientCancelAutoDelete(const QStringList& messageIDs) override;
    // A caution that the message was not saved and not sent, shown on the next turn of the
    // event loop; failures while one is pending or shown add no second alert.
    void TQmessengerClientMessageNotStored(const TQmessage& message) override;
    void TQmessengerClientNetworkScanFinished() override;
    void TQmessengerClientNetworkScanStarting() override;
    void TQmessengerClientChangingMessageStatus(TQenvelope& envelope,
                                                const QString& newStatus) override;
    // Plays the sound, asks for attention (in the background, once while pending) and brings
    // the program to the front as "notifyMail" ("mail", "ret") or "notifyAlert" ("alert") says.
    void notifyMessageArrival(const TQmessage& message);
    // The main settings key that notifies a message type; empty when that type notifies nobody.
    static QString notificationKeyOf(const QString& messageType);

    // --- contexts of the engine ----------------------------------------------------------------
    TQnetContext& netContext() override { return *this; }
    preferences* identity() override;
    std::shared_ptr<const networkInformation> machineNetwork() const override;
    const Clock& clock() const override { return *m_clock; }
    std::shared_ptr<Files> files() const override;
    randomGetter& myRandomGetter() override { return *m_random; }
    QHostAddress bindAddress() const override { return m_environment.bindAddress; }

    void playNamedSound(const QString& sound, qint32 volume) override;
    bool inBackground() const override { return m_inBackground; }
    bool attentionPending() const override;
    void requestAttention() override;

    // --- status menus and status pop-up ------------------------------------------------------
    // Rebuilds the choice items of the Status menu and the rows of the status button.
    void statusMenusSetup() override;
    // Caption, selected row and check marks from the own status; no own entry: nothing changes.
    void statusSetMenusChecked();
    // Acts on a position of the status menus: a choice, the separator, Custom or Edit.
    void statusMenusHandle(qint32 index);
    // Sets the local user's status as every status menu does: through the engine, so that a
    // window closed meanwhile is never called.
    void setOwnStatus(const QString& status);
    // The status pop-up at the pointer, and the choice made in it.
    void showStatusPopup(QWidget* window, bool bringEditorToFront);
    // Opens the status-choice editor, or brings the open one forward.
    void doEditStatusList();
    QWidget* editStatusListWin() const { return m_editStatusListWin; }
    // The Set Status dialog for a name; empty: nothing opens.
    std::function<void(const QString& name)> showUpdateStatus;
    // Runs the shown Set Status dialog until it is hidden; empty: its exec().
    std::function<void(windowSetStatus&)> runSetStatusDialog;
    // Makes the status-choice editor, shown; empty or null: nothing opens.
    std::function<QWidget*()> makeStatusListEditor;
    // Brings the program to the front with window raised; empty: ProcessBringAppToFront.
    std::function<void(QWidget* window)> bringAppToFront;

    void setStartBonjourAfterScan(bool flag) override { startBonjourAfterScan = flag; }
    void autoDeleteOldMail() override;
    void close() override;
    void startListening() override;
    void scanNetwork() override;

    logger* theLog() override { return m_theLog.get(); }
    bool quitting() override { return m_quitting; }
    // --- orderly shutdown ------------------------------------------------------------------------
    // Aborts a running scan and says goodbye to the peers. True: the program ends later, from the
    // quit wait, and the caller must not end it; false: the clean-up has run, end the run now.
    bool quitRequest(bool ignored = false);
    // "bye" over TCP to every available peer; with "useUDPscan" not to those in the own subnet.
    void sendGoodBye();
    // Aborts the sends still queued, closes the listening side and the node, closes open sheets.
    void quitFinalCleanup();
    // The quit wait's end: the clean-up, whatever it meets, then the run ends with 0.
    void endAfterCleanup();
    void showReport(const QString& text) override;

    // --- the objects of the run (null until the start-up made them) ----------------------------
    VKprefs* prefs() const { return m_prefs.get(); }
    VKnetworking* networking() const { return m_networking.get(); }
    userIdentity* identityStore() const { return m_identity.get(); }
    const std::shared_ptr<preferences>& winStates() const { return m_winStates; }
    TQnode* node() const { return m_node.get(); }
    TQserver* server() const { return m_server.get(); }
    PXTmessenger* messenger() const { return m_messenger.get(); }
    HVstatusList* statusList() const { return m_statusList.get(); }
    windowMain* theMainWin() const { return m_theMainWin; }
    WindowLog* theLogWin() const { return m_theLogWin; }
    Menu* menuBar() const { return m_menu; }
    // The notice of the store rebuilt at start-up; null when none was.
    windowRebuildNotice* rebuildNotice() const { return m_rebuildNotice.get(); }
    scanTimer* myScanTimer() const { return m_myScanTimer.get(); }

    bool startBonjourAfterScan = false;
    qint32 currentPrefGroup = 0;

private:
    // The start-up's steps, in their order.
    bool openSettings(bool& firstLaunch, QString& startLine);
    // Sets (or, with null, clears) the log of the settings and directory stores.
    void logFailedSaves(logger* log);
    void openNode();
    void openListeningAndMessenger(bool rebuildStore);
    void registerForSettings(bool firstLaunch);
    void openStatusChoices();
    void giveOwnEntryItsFirstData();
    void openWindows(const QString& startLine, bool firstLaunch);
    void startTimers();
    void hideWhenLaunchedAtLogin();
    void keepDesktopEntries();
    void startMailDeletion();
    void recordVersion();
    void makeSoundTable();
    void makeHidingHandler();
    void makeTrayMenu();
    void stepDone(const QString& step);

    // --- reactions to changed settings ----------------------------------------------------------
    void renameLocalUser(const Variant& newValue);
    void changeListenPort(const Variant& newValue);
    void changeRouting(const Variant& newValue);
    void changeServerRole(const Variant& newValue);
    void changeStartupState(const Variant& newValue);
    void sendOwnChoices();

    // The user keeps the roster window only while the program is in front.
    bool rosterShownOnlyInFront() const;
    void makeMenuBar();
    void bringToFront();
    QString sharedFolder() const;
    // --- status menus and status pop-up ------------------------------------------------------
    class mainWindowContext;
    void bindMainWindow();
    MenuBackend& menuService() const;
    QStringList statusChoices() const;

    // --- menu commands
    // ---------------------------------------------------------------------------- Opens the web
    // site's page at path (with query, when given) through the desktop's opener.
    void openWebPage(const QString& path, const QString& query = QString());
    // The web site's base address from the settings; empty when there is no usable one.
    QUrl webSite() const;
    void sizeUsersSheet(usersSheet& sheet) const;
    QPointer<windowAbout> m_aboutWindow;

    appEnvironment m_environment;
    const Clock* m_clock;
    std::unique_ptr<keyboardState> m_ownKeyboard;
    std::unique_ptr<bonjourAdapterFactory> m_ownBonjour;
    std::unique_ptr<namePrompt> m_ownNames;
    std::unique_ptr<alertQuestions> m_ownQuestions;
    std::unique_ptr<loginItems> m_ownLogin;
    std::unique_ptr<soundPlayer> m_ownPlayer;
    std::unique_ptr<attentionRequests> m_ownAttention;
    std::unique_ptr<bundleResources> m_resources;

    std::unique_ptr<randomGetter> m_random;
    std::unique_ptr<singleCopy> m_singleCopy;
    std::shared_ptr<version1Importer> m_importer;
    std::unique_ptr<StorageFolders> m_folders;
    std::shared_ptr<myFactory> m_serialFactory;
    std::shared_ptr<VKprefs> m_prefs;
    std::unique_ptr<logger> m_theLog;
    std::shared_ptr<userIdentity> m_identity;
    std::shared_ptr<VKnetworking> m_networking;
    std::unique_ptr<TQnode> m_node;
    std::unique_ptr<TQnodeServerFactory> m_serverFactory;
    std::shared_ptr<TQserver> m_server;
    std::unique_ptr<scanListeningSide> m_scanSide;
    // The notice of a store rebuilt at start-up; made only then, kept past the messenger.
    std::unique_ptr<windowRebuildNotice> m_rebuildNotice;
    std::shared_ptr<PXTmessenger> m_messenger;
    std::shared_ptr<HVstatusList> m_statusList;
    std::shared_ptr<preferences> m_winStates;
    // --- sounds: the shared movie player outlives the table whose movies use it -------------
    std::shared_ptr<soundMoviePlayer> m_mySoundMoviePlayer;
    std::unique_ptr<sounds> m_soundList;
    QPointer<WindowQuickTimeFails> m_quickTimeNotice;
    std::unique_ptr<systemTray> m_ownTray;
    // Goes after the hider, whose icon shows it.
    std::unique_ptr<QMenu> m_trayMenu;
    std::unique_ptr<PXTHidingHandler> m_myHidingHandler;
    std::unique_ptr<notification> m_notify;
    QPointer<WindowLog> m_theLogWin;
    QPointer<windowMain> m_theMainWin;
    QPointer<Menu> m_menu;
    QPointer<QWidget> m_editStatusListWin;
    std::unique_ptr<windowMainContext> m_mainContext;
    Registration m_logFieldRegistration;
    std::unique_ptr<scanTimer> m_myScanTimer;
    std::unique_ptr<scanStarter> m_myScanStarter;
    std::shared_ptr<SleepHandler> m_sleeper;
    std::unique_ptr<autoMailDeleter> m_myAutoMailDeleteTimer;

    betaStuff::ReportHost* m_previousReportHost = nullptr;
    std::optional<int> m_exitCode;
    bool m_quitting = false;
    bool m_opening = false;
    bool m_inBackground = false;
    bool m_notStoredAlertPending = false;

    // --- orderly shutdown (declared last: the wait goes before what it reaches) ------------------
    bool m_waitCursor = false;
    std::unique_ptr<quitTimer> m_quitTimer;
};

} // namespace pax

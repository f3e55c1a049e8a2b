/*
 * Constructs and takes down the application object and provides its everyday services. The
 * constructor puts defaults in place of services the environment leaves empty, such as the
 * keyboard and the tray, then prepares the window commands and registers for failure reports. The
 * settings, node, messenger and main windows do not exist at that point, so the services that use
 * them test the pointer first. Qt's application state signal drives the roster's visibility and
 * ends a pending call for attention. The destructor takes the objects down in an explicit order,
 * users before what they use.
 */
#include "app/app.h"

#include "app/Menu.h"
#include "app/WindowQuickTimeFails.h"
#include "app/alertQuestions.h"
#include "app/appNetworkingWindow.h"
#include "app/bundleResources.h"
#include "app/keyboardState.h"
#include "app/menuWindows.h"
#include "app/sounds.h"
#include "app/version1Importer.h"
#include "app/windowName.h"
#include "app/windowTQinternalError.h"
#include "controls/SystemAlerts.h"
#include "controls/hidingHandler.h"
#include "controls/notification.h"
#include "controls/systemTray.h"
#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/logger.h"
#include "core/randomGetter.h"
#include "core/reportFailures.h"
#include "net/TQserver.h"
#include "net/TQstuff.h"
#include "node/QtNetworkInformation.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/TQnodeServerFactory.h"
#include "node/dnssdAdapterFactory.h"
#include "node/scanListeningSide.h"
#include "platform/xdgAutostartItems.h"
#include "roster/HVstatusList.h"
#include "roster/PXTmessenger.h"
#include "roster/SleepHandler.h"
#include "roster/autoMailDeleter.h"
#include "roster/scanStarter.h"
#include "roster/scanTimer.h"
#include "settings/VKnetworking.h"
#include "settings/VKprefs.h"
#include "settings/myFactory.h"
#include "settings/userIdentity.h"
#include "storage/StorageFolders.h"
#include "ui/admin/WindowUsers.h"
#include "ui/admin/windowUsersContext.h"
#include "ui/main/WindowLog.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowRebuildNotice.h"
#include "ui/prefs/WindowPrefs.h"
#include "ui/prefs/windowPrefsContext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace pax {

namespace {

// The Users sheet's one instance, as the Users command sizes and shows it, over the program's
// node, messenger, settings, Alt key and alerts.
class appUsersSheet : public usersSheet, public windowUsersContext {
public:
    appUsersSheet(const app& program, const keyboardState& keyboard,
                  std::function<void(qint32, const QString&, const QString&)> alert)
        : m_app(program), m_keyboard(keyboard), m_alert(std::move(alert)) {}
    // The guarded pointer is null if the window has already been destroyed, and deleting null does
    // nothing.
    ~appUsersSheet() override { delete m_window; }

    // The interface handed out is this object itself. The size and show methods below use m_window
    // without a test, so callers have to come through here first.
    usersSheet* sheet() {
        WindowUsers::shared(m_window, *this);
        return this;
    }

    int height() const override { return m_window->height(); }
    void setHeight(int height) override { m_window->setSheetHeight(height); }
    int usersListHeight() const override { return m_window->usersListHeight(); }
    void showAsSheetOf(QWidget& mainWindow) override { m_window->showAsSheetOf(mainWindow); }

    // The node is looked up at each call instead of being stored, as this object is made before
    // the node exists.
    TQdestinationList* directory() const override {
        return m_app.node() ? m_app.node()->destinationList() : nullptr;
    }
    QString myname() const override { return m_app.node() ? m_app.node()->myname() : QString(); }
    bool sortByLastName() const override {
        return m_app.prefs() && m_app.prefs()->get(QStringLiteral("sortlast")).toBoolean();
    }
    bool optionKeyDown() const override { return m_keyboard.windowOptionKeyDown(); }
    bool amServer() const override { return m_app.messenger() && m_app.messenger()->amServer(); }
    void sendControlMailToAllDeleteName(const QStringList& names) override {
        if (m_app.messenger()) {
            m_app.messenger()->sendControlMailToAllDeleteName(names);
        }
    }
    void sendOwnSettings() override {
        if (m_app.messenger()) {
            m_app.messenger()->sendControlMailUpdateSettingByName(QString());
        }
    }
    void showAlert(qint32 type, const QString& message) override {
        if (m_alert) {
            m_alert(type, message, QString());
        } else {
            SystemAlerts::SystemAlert(type, message);
        }
    }
    void runModal(QDialog& dialog) override { dialog.exec(); }

private:
    const app& m_app;
    const keyboardState& m_keyboard;
    std::function<void(qint32, const QString&, const QString&)> m_alert;
    QPointer<WindowUsers> m_window;
};

// The Preferences window's one instance over the program's settings, directory, sound table,
// Option key and timers.
class appPrefsWindow : public windowPrefsContext {
public:
    appPrefsWindow(app& program, const keyboardState& keyboard, timerDriverFactory timers,
                   std::shared_ptr<const screenSet> screens)
        : m_app(program), m_keyboard(keyboard), m_timers(std::move(timers)),
          m_screens(std::move(screens)) {}
    ~appPrefsWindow() override { delete m_window; }

    // Nothing opens before the settings are open.
    void open(qint32 page) {
        if (m_app.prefs() && m_app.winStates()) {
            WindowPrefs::shared(m_window, *this)->openToGroup(page);
        }
    }

    // Dereferenced without a test: it relies on open() refusing to make the window until the
    // settings exist.
    VKprefs& prefs() override { return *m_app.prefs(); }
    std::shared_ptr<preferences> winStates() override { return m_app.winStates(); }
    std::shared_ptr<const screenSet> screens() override { return m_screens; }
    TQdestinationList* directory() const override {
        return m_app.node() ? m_app.node()->destinationList() : nullptr;
    }
    QString myname() const override { return m_app.node() ? m_app.node()->myname() : QString(); }
    void fillSoundMenu(QComboBox& popup, const QString& name) override {
        if (m_app.soundList()) {
            m_app.soundList()->fillSoundMenu(popup, name);
        }
    }
    void playNamedSound(const QString& name, qint32 volume) override {
        m_app.playNamedSound(name, volume);
    }
    bool optionKeyDown() const override { return m_keyboard.windowOptionKeyDown(); }
    timerDriverFactory timers() const override { return m_timers; }
    qint32 currentPrefGroup() const override { return m_app.currentPrefGroup; }
    void setCurrentPrefGroup(qint32 group) override { m_app.currentPrefGroup = group; }

private:
    app& m_app;
    const keyboardState& m_keyboard;
    timerDriverFactory m_timers;
    std::shared_ptr<const screenSet> m_screens;
    QPointer<WindowPrefs> m_window;
};

// A loginItems that changes nothing, for a machine without a settings folder.
class noLoginItems : public loginItems {
public:
    bool addFile(const QString&) override { return false; }
    bool removeFile(const QString&) override { return false; }
};

// The kinds of runtime failure the program survives when one reaches the event loop.
bool isSurvivableKind(const QString& kind) {
    // The kinds are compared as exact text, so a kind that is spelled differently or not listed
    // counts as one the program does not survive.
    static const QStringList kinds = {
        QStringLiteral("TypeMismatchException"), QStringLiteral("NilObjectException"),
        QStringLiteral("IllegalCastException"),  QStringLiteral("OutOfBoundsException"),
        QStringLiteral("KeyNotFoundException"),  QStringLiteral("RegExException")};
    return kinds.contains(kind);
}

} // namespace

// m_clock reads the stored environment, not the parameter, which has been moved from by then. This
// depends on m_environment being declared before m_clock in the class.
app::app(appEnvironment environment)
    : m_environment(std::move(environment)),
      m_clock(m_environment.clock ? m_environment.clock : &SystemClock::instance()) {
    // In these steps a supplied object is used but not owned. A default is owned by a member of
    // this class, while the environment holds a plain pointer to it, so later code reads the
    // environment alone.
    if (!m_environment.keyboard) {
        m_ownKeyboard = std::make_unique<qtKeyboardState>();
        m_environment.keyboard = m_ownKeyboard.get();
    }
    if (!m_environment.bonjour) {
        m_ownBonjour = std::make_unique<dnssdAdapterFactory>();
        m_environment.bonjour = m_ownBonjour.get();
    }
    if (!m_environment.network) {
        m_environment.network = std::make_shared<QtNetworkInformation>();
    }
    if (!m_environment.names) {
        m_ownNames = std::make_unique<windowNamePrompt>(*this);
        m_environment.names = m_ownNames.get();
    }
    if (!m_environment.questions) {
        m_ownQuestions = std::make_unique<messageBoxQuestions>();
        m_environment.questions = m_ownQuestions.get();
    }
    if (!m_environment.login) {
        m_ownLogin = xdgAutostartItems::forCurrentUser();
        // The factory can return null; the stand-by object then takes its place, so the login
        // pointer is set either way.
        if (!m_ownLogin) {
            m_ownLogin = std::make_unique<noLoginItems>();
        }
        m_environment.login = m_ownLogin.get();
    }
    if (!m_environment.player) {
        m_ownPlayer = makeCanberraPlayer();
        m_environment.player = m_ownPlayer.get();
    }
    if (!m_environment.attention) {
        m_ownAttention = std::make_unique<qtAttentionRequests>();
        m_environment.attention = m_ownAttention.get();
    }
    if (!m_environment.tray) {
        m_ownTray = std::make_unique<qtSystemTray>();
        m_environment.tray = m_ownTray.get();
    }
    if (m_environment.resourceRoot.isEmpty()) {
        m_environment.resourceRoot = QStringLiteral(":/resources");
    }
    // Needs the resource root settled just above. With a console application, or with no
    // application object, there is no window icon to set, and the cast gives null.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setWindowIcon(programIcon(m_environment.resourceRoot));
    }
    if (m_environment.applicationFile.isEmpty()) {
        m_environment.applicationFile = QCoreApplication::applicationFilePath();
    }
    if (m_environment.applicationsFolder.isEmpty()) {
        m_environment.applicationsFolder = QCoreApplication::applicationDirPath();
    }
    // Comes after the defaults because it takes references to the questions and login objects, so
    // both pointers have to be set by now. The applications folder is likewise final here.
    m_importer =
        std::make_shared<version1Importer>(*m_environment.questions, *m_environment.login,
                                           sharedFolder(), m_environment.applicationsFolder);
    m_folders = std::make_unique<StorageFolders>(m_importer);
    // A std::function has to be copyable, so the sheet's object is held by a shared pointer in the
    // capture. It lives as long as some copy of the command does, and its window is deleted with
    // it.
    commandWindows.users = [users = std::make_shared<appUsersSheet>(*this, *m_environment.keyboard,
                                                                    m_environment.showAlert)] {
        return users->sheet();
    };
    commandWindows.showNetworking =
        networkingCommand(*this, m_environment.showAlert, m_environment.screens);
    // Held in the same way as the Users sheet; the window itself is not made here but when a page
    // is first opened with the settings present.
    commandWindows.openPreferences = [preferencesWindow = std::make_shared<appPrefsWindow>(
                                          *this, *m_environment.keyboard, m_environment.timers,
                                          m_environment.screens)](qint32 page) {
        preferencesWindow->open(page);
    };
    // Remembered so that the destructor can put the earlier host back.
    m_previousReportHost = betaStuff::host();
    betaStuff::setHost(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // With this object as the context, Qt drops the connection when the object is destroyed.
        // Every state other than active, so inactive, hidden and suspended alike, is treated as
        // going to the background.
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) {
                        Event_Activate();
                    } else {
                        Event_Deactivate();
                    }
                });
    }
}

// The order is written out because these objects call each other, and the reverse order of the
// members would not give it. Timers go first, then the tray parts and windows, then this object's
// registrations with the settings stores, and after those the messenger, the server, the scanning
// side and the node. When adding an object, place its removal before that of anything it uses.
app::~app() {
    logFailedSaves(nullptr); // the stores may outlive the log
    // The timers and the messenger act on the node and the listening side: they go first.
    m_myAutoMailDeleteTimer.reset();
    m_sleeper.reset();
    m_myScanStarter.reset();
    m_myScanTimer.reset();
    m_logFieldRegistration = Registration();
    m_notify.reset();
    m_myHidingHandler.reset(); // takes the icon away before its menu goes
    m_trayMenu.reset();
    // These pointers are guarded, so a window that has already been destroyed reads as null and
    // its delete does nothing.
    delete m_theMainWin.data();
    delete m_theLogWin.data();
    delete m_quickTimeNotice.data(); // made hidden, and shown only when the sounds need it
    if (m_identity) {
        m_identity->unregisterPrefClientAll(this);
    }
    if (m_networking) {
        m_networking->unregisterPrefClientAll(this);
    }
    if (m_prefs) {
        m_prefs->unregisterPrefClientAll(this);
    }
    if (m_statusList) {
        m_statusList->unregisterPrefClientAll(this);
    }
    m_messenger.reset();
    // The server is shared, so releasing it here need not destroy it. The explicit close does not
    // wait for the last owner.
    if (m_server) {
        m_server->close();
    }
    m_server.reset();
    m_scanSide.reset();
    if (m_node) {
        m_node->close();
    }
    m_node.reset();
    // Called while the log still exists; the member that owns it is destroyed only after this body
    // has ended.
    TQNforgetLog(m_theLog.get());
    // The earlier host is restored only if this object is still the current one, so a host set
    // later is not overwritten.
    if (betaStuff::host() == this) {
        betaStuff::setHost(m_previousReportHost);
    }
}

// Each call passes the request on, but with the first code: after endRun(3), a call of endRun(0)
// ends the loops with 3 again.
void app::endRun(int exitCode) {
    if (!m_exitCode) {
        m_exitCode = exitCode;
    }
    if (m_environment.endEventLoops) {
        m_environment.endEventLoops(*m_exitCode);
    } else {
        // Qt ignores this call while no event loop is running, so a request made during start-up
        // is carried by m_exitCode, which quitRequested reports.
        QCoreApplication::exit(*m_exitCode);
    }
}

void app::quit(int exitCode) {
    // quit(0) therefore ends the run with 1, while quit(4) keeps 4, unless an earlier request has
    // already fixed the code.
    endRun(exitCode == 0 ? 1 : exitCode);
    // Ending the event loops does not stop start-up code that is still running, so the exception
    // unwinds it. The code is recorded before the throw.
    if (m_opening) {
        throw EndException("the start-up ends after a reported failure");
    }
}

void app::showReport(const QString& text) {
    if (m_environment.showReport) {
        m_environment.showReport(text);
        return;
    }
    QMessageBox::critical(nullptr, QStringLiteral("Paxtell"), text);
}

// False without settings or without a main window, so callers may use m_theMainWin directly after
// a true answer.
bool app::rosterShownOnlyInFront() const {
    return m_prefs && !m_prefs->get(QStringLiteral("showFloaterGloabally")).toBoolean() &&
           m_theMainWin;
}

// The flag is set even when the roster stays visible, as inBackground() answers from it.
void app::Event_Deactivate() {
    m_inBackground = true;
    if (rosterShownOnlyInFront()) {
        m_theMainWin->setVisible(false);
    }
}

void app::Event_Activate() {
    if (rosterShownOnlyInFront()) {
        m_theMainWin->setVisible(true);
    }
    m_inBackground = false;
    // This also makes attentionPending() false, so a later request can start a new notification.
    m_notify.reset(); // withdraws the request
    if (m_myHidingHandler) {
        m_myHidingHandler->setAttention(false);
    }
}

bool app::Event_UnhandledException(const std::exception& failure) {
    const QString kind = betaStuff::exceptionKindName(failure);
    if (!isSurvivableKind(kind)) {
        return false;
    }
    // A supplied display takes the window's place, and the failure still counts as survived.
    if (m_environment.internalErrors) {
        m_environment.internalErrors->showInternalError(kind);
        return true;
    }
    // The code chosen in the window goes to endRun and not to quit, so a 0 stays 0 and nothing is
    // thrown from inside the failure handling.
    windowTQinternalError window([this](int code) { endRun(code); }, resources().logoSmall());
    window.init(kind);
    return true;
}

QString app::getFolderStorage() {
    return m_folders->getFolderStorage();
}

QString app::getFolderData() {
    return m_folders->getFolderData();
}

QString app::getDictionaryFolder() const {
    const QDir programFolder(QFileInfo(m_environment.applicationFile).path());
    const QString resources = programFolder.filePath(QStringLiteral("resources"));
    // Only a real folder counts: a plain file named "resources" is passed over and the program's
    // own folder is returned.
    return QFileInfo(resources).isDir() ? resources : programFolder.path();
}

QString app::sharedFolder() const {
    return PreferencesStuff::preferencesGetOSAppSupportFolder(m_environment.machineFolder);
}

preferences* app::identity() {
    return m_identity.get();
}

std::shared_ptr<const networkInformation> app::machineNetwork() const {
    return m_environment.network;
}

std::shared_ptr<Files> app::files() const {
    // This service is not filled in by the constructor, so the default is chosen at each call.
    return m_environment.files ? m_environment.files : defaultFiles();
}

bundleResources& app::resources() {
    if (!m_resources) {
        // The built-in sound is written where only this user can read it.
        m_resources = std::make_unique<bundleResources>(
            m_environment.resourceRoot,
            QDir(getFolderData()).filePath(QStringLiteral("built-in sounds")));
    }
    return *m_resources;
}

void app::playNamedSound(const QString& sound, qint32 volume) {
    // Before the sound table exists a request is silently dropped.
    if (m_soundList) {
        m_soundList->playNamedSound(sound, volume);
    }
}

bool app::attentionPending() const {
    return m_notify != nullptr;
}

// The task bar's entry asks for attention, and so does the tray icon, until the user comes back.
void app::requestAttention() {
    // An existing notification is kept, so repeated requests while one is pending add no second
    // one. The tray icon is marked each time, and Event_Activate clears both.
    if (!m_notify) {
        m_notify = std::make_unique<notification>(*m_environment.attention, m_theMainWin);
    }
    if (m_myHidingHandler) {
        m_myHidingHandler->setAttention(true);
    }
}

// The server object is kept after closing, so startListening can be called on the same one later.
void app::close() {
    if (m_server) {
        m_server->close();
    }
}

void app::startListening() {
    if (m_server) {
        m_server->startListening();
    }
}

void app::scanNetwork() {
    if (m_messenger) {
        m_messenger->scanNetwork();
    }
}

// The program is unhidden first, then the main window is shown, even if it was hidden with the
// program in the background, and the move to the front comes last.
void app::bringToFront() {
    ProcessDeclares::ProcessShowHideApp(true);
    if (m_theMainWin) {
        m_theMainWin->show();
    }
    // Cleared at once instead of waiting for Qt's state change, so code that asks in between
    // already sees the program in front. A pending call for attention is not withdrawn here;
    // Event_Activate does that.
    m_inBackground = false;
    ProcessDeclares::ProcessBringAppToFront();
}

} // namespace pax

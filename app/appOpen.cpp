// The start-up: every long-lived object made in the order the rest of the system relies on.

#include "app/Menu.h"
#include "app/WindowQuickTimeFails.h"
#include "app/app.h"
#include "app/appStatusEditor.h"
#include "app/bundleResources.h"
#include "app/keyboardState.h"
#include "app/settingsTypes.h"
#include "app/sounds.h"
#include "controls/SystemAlerts.h"
#include "controls/beeper.h"
#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/dateUtilities.h"
#include "core/listUtilities.h"
#include "core/logger.h"
#include "core/randomGetter.h"
#include "core/reportFailures.h"
#include "core/timerBeat.h"
#include "messenger/messengerLayer.h"
#include "net/TQencryptionStandard.h"
#include "net/TQsendSlots.h"
#include "net/TQserver.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/TQnodeServerFactory.h"
#include "node/scanListeningSide.h"
#include "roster/HVstatusList.h"
#include "roster/PXTmessenger.h"
#include "roster/SleepHandlerTimer.h"
#include "roster/autoMailDeleter.h"
#include "roster/nameListPushTimer.h"
#include "roster/rosterData.h"
#include "roster/scanStarter.h"
#include "roster/scanTimer.h"
#include "settings/VKnetworking.h"
#include "settings/VKprefs.h"
#include "settings/myFactory.h"
#include "settings/startupItemsState.h"
#include "settings/startupItemsUtils.h"
#include "settings/userIdentity.h"
#include "ui/admin/WindowAdmin.h"
#include "ui/admin/WindowScanTimer.h"
#include "ui/admin/windowAdminContext.h"
#include "ui/admin/windowScanTimerContext.h"
#include "ui/main/WindowLog.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowRebuildNotice.h"

#include <QDateTime>
#include <QDir>
#include <QPixmap>
#include <QPointer>

namespace pax {

namespace {

const QString kProgramName = QStringLiteral("Paxtell");
// The build supplies this text. It goes to the node, and recordVersion compares it whole, so any
// difference counts as another version.
const QString kVersion = QStringLiteral(PAXTELL_VERSION_TEXT);
// Absence of this key in the identity store is what marks a first launch; recordVersion writes it
// near the end of the start-up.
const QString kAppVersionKey = QStringLiteral("appVersion");
const QString kStartupStateKey = QStringLiteral("startupState");
// The period of the timers that share one beat.
constexpr int kMinuteMilliseconds = 60000;
// The shared beat is built for one period, so a timer given a different tick stops the build here
// instead of running at the wrong rate.
static_assert(scanTimer::tickPeriod == kMinuteMilliseconds &&
              SleepHandlerTimer::tickPeriod == kMinuteMilliseconds &&
              nameListPushTimer::periodMilliseconds == kMinuteMilliseconds);

bool networkSetting(VKnetworking& networking, const char* key) {
    return networking.get(QString::fromLatin1(key)).toBoolean();
}

// Makes stored values take effect without a change to them: the clients registered for a key are
// called as if it had just been set. Register first, or the call reaches nobody.
void notifyAll(preferences& store, const QStringList& keys) {
    for (const QString& key : keys) {
        store.notifyClients(key);
    }
}

void registerFor(preferences& store, prefsClient* client, const QStringList& keys) {
    for (const QString& key : keys) {
        store.registerPrefClient(client, key);
    }
}

// A missing picture gives an empty icon, so callers need no test of their own.
QIcon iconOf(const std::shared_ptr<const QImage>& picture) {
    return picture ? QIcon(QPixmap::fromImage(*picture)) : QIcon();
}

// The Administration window as the main window opens it, over the program's node, messenger,
// settings, name check and alerts, and the single Scan Timer window it opens. Owned by the main
// window's factory: when that goes, both windows go with it, before the node does.
class appAdminWindow : public windowAdminContext {
public:
    appAdminWindow(app& program, std::function<void(qint32, const QString&, const QString&)> alert)
        : m_app(program), m_alert(std::move(alert)) {}
    ~appAdminWindow() override {
        // Both pointers are guarded, so a window that was closed and destroyed earlier is null
        // here. The deletes stand in the body because the members, among them the Scan Timer's
        // context, are destroyed after it, and the windows must not outlive what they were made
        // over.
        delete m_scanTimer.data();
        delete m_window.data();
    }

    QWidget* make() {
        m_window = new WindowAdmin(*this);
        // Closing destroys the window, which also clears the guarded pointer; the destructor
        // therefore does not delete it a second time.
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->show();
        return m_window;
    }

    TQdestinationList* directory() const override {
        return m_app.node() ? m_app.node()->destinationList() : nullptr;
    }
    bool sortByLastName() const override {
        // Before the main settings are open this answers false instead of failing.
        return m_app.prefs() && m_app.prefs()->get(QStringLiteral("sortlast")).toBoolean();
    }
    availabilityPictures pictures() const override {
        bundleResources& pictures = m_app.resources();
        return {iconOf(pictures.destOn()), iconOf(pictures.destOff()), QIcon()};
    }
    void sendSettings(const QString& set, bool addAllowed, bool addChosen,
                      const QStringList& recipients) override {
        // Without a messenger the request is dropped silently; the same holds for sendChangeName.
        if (m_app.messenger()) {
            m_app.messenger()->sendSettings(set, addAllowed, addChosen, recipients);
        }
    }
    void sendChangeName(const QString& oldName, const QString& newName,
                        const QStringList& recipients) override {
        if (m_app.messenger()) {
            m_app.messenger()->sendControlMailChangeName(oldName, newName, recipients);
        }
    }
    bool validateName(const QString& name, const QString& exempt) override {
        return m_app.validateName(name, true, exempt);
    }
    void showAlert(const QString& message) override {
        if (m_alert) {
            // The alert function takes a type and an explanation that this window does not supply,
            // so the message goes out as a note with an empty explanation.
            m_alert(SystemAlerts::kNote, message, QString());
        } else {
            SystemAlerts::SystemAlert(message);
        }
    }
    void beep() override { applicationBeeper().beep(); }
    void showScanTimer() override {
        // Both objects are dereferenced below. The scan timer comes late, in startTimers, so until
        // then the command does nothing.
        if (!m_app.myScanTimer() || !m_app.networking()) {
            return;
        }
        // Made at the first opening and kept for later ones.
        if (!m_scanTimerContext) {
            m_scanTimerContext =
                std::make_unique<appScanTimerContext>(*m_app.myScanTimer(), *m_app.networking());
        }
        m_scanTimer = &WindowScanTimer::shared(*m_scanTimerContext);
        m_scanTimer->show();
        // Showing alone does not bring forward a window that is already open behind others, hence
        // the raise and the activation.
        m_scanTimer->raise();
        m_scanTimer->activateWindow();
    }
    bool quitting() const override { return m_app.quitting(); }
    void windowClosed() override {
        // The main window may not exist when this window closes, so it is tested before it is
        // told.
        if (m_app.theMainWin()) {
            m_app.theMainWin()->setWindowAdminState(false);
        }
    }

private:
    app& m_app;
    std::function<void(qint32, const QString&, const QString&)> m_alert;
    QPointer<WindowAdmin> m_window;
    std::unique_ptr<appScanTimerContext> m_scanTimerContext;
    QPointer<WindowScanTimer> m_scanTimer;
};

} // namespace

QString app::shortVersion() {
    return kVersion;
}

// Runs the steps in a fixed order, since later ones dereference what earlier ones made. There are
// two early ends with code 0, another running copy and a cancelled name; a reported standard
// exception ends with code 1.
void app::Event_Open() {
    // Read before anything else, because the user may let go of the key while the later steps run.
    // It decides in openListeningAndMessenger whether the message store is rebuilt.
    const bool rebuildStore = m_environment.keyboard->commandKeyDown();
    // Needed at once for the moment drawn below, and later handed to the messenger.
    m_random = std::make_unique<randomGetter>();
    if (!m_environment.timers) {
        // The program's timers that look every minute look together, at a moment of the minute
        // drawn for this copy: at rest it then wakes once a minute, and programs started
        // together do not all look in the same second.
        m_environment.timers = timerBeat::drivers({}, kMinuteMilliseconds,
                                                  m_random->getRandom(kMinuteMilliseconds, 1));
    }
    // Made before any store is opened, so a second copy leaves at the check below without having
    // opened the settings or the directory.
    m_singleCopy = std::make_unique<singleCopy>(
        creatorCode, [this] { bringToFront(); }, m_environment.runtimeFolder);
    if (ProcessDeclares::macProcessSameCreatorRunning(*m_singleCopy)) {
        endRun(0);
        return;
    }
    try {
        // Both are filled by openSettings: the first launch matters to registerForSettings and
        // openWindows, the start line to openWindows.
        bool firstLaunch = false;
        QString startLine;
        // True while the steps run. It is cleared on a cancelled name, after the last step and in
        // both handlers; a new way out has to clear it too.
        m_opening = true;
        if (!openSettings(firstLaunch, startLine)) {
            m_opening = false;
            endRun(0);
            return;
        }
        openNode();
        openListeningAndMessenger(rebuildStore);
        // Must follow the messenger: the settings replayed here are written straight into it
        // without a null test.
        registerForSettings(firstLaunch);
        openStatusChoices();
        // Needs the node's directory for the own entry and the status list for the choices.
        giveOwnEntryItsFirstData();
        openWindows(startLine, firstLaunch);
        startTimers();
        hideWhenLaunchedAtLogin();
        startMailDeletion();
        recordVersion();
        keepDesktopEntries();
        m_opening = false;
    } catch (const EndException&) {
        m_opening = false; // a failure inside a step was reported and ended the run
    } catch (const std::exception& failure) {
        m_opening = false; // the report ends the run, not this handler
        betaStuff::betaException(failure, QStringLiteral("app.open"));
        // A failed start-up never ends as a success, whatever the reporter did.
        endRun(1);
    }
}

// Type factory, main settings, log, identity and network settings. False when the user
// cancelled the name.
bool app::openSettings(bool& firstLaunch, QString& startLine) {
    m_serialFactory = registerSettingsTypes();
    const QString storageFolder = getFolderStorage();
    m_prefs = std::make_shared<VKprefs>(storageFolder);

    const QString dataFolder = getFolderData();
    m_theLog = std::make_unique<logger>(nullptr, m_clock);
    m_theLog->logLevel = m_prefs->get(QStringLiteral("logLevel")).toInteger();
    m_theLog->file = QDir(dataFolder).filePath(QStringLiteral("log"));
    const QDateTime now = QDateTime::currentDateTime();
    // Only composed here, because the log field that shows it does not exist until openWindows.
    startLine = dateUtilities::shortDate(now) + u' ' + dateUtilities::longTime(now) + u' ' +
                kProgramName + QStringLiteral(" starting up") + u'\r';

    m_identity = std::make_shared<userIdentity>(dataFolder, *m_environment.names, m_theLog.get());
    // Asked before the network settings and the node are made, so a cancelled name leaves nothing
    // of them to undo.
    if (m_identity->userCancel()) {
        return false;
    }
    firstLaunch = !m_identity->defined(kAppVersionKey);
    // From here a changed name reaches renameLocalUser, which does nothing until both the node and
    // the messenger exist.
    m_identity->registerPrefClient(this, QStringLiteral("name"));

    // Opening moves a port of the earlier versions to the current one.
    m_networking = std::make_shared<VKnetworking>(dataFolder);
    initializeMessengerLayer(m_theLog.get());
    return true;
}

// What peers change is saved in these stores too: a save that fails is said.
void app::logFailedSaves(logger* log) {
    // Can be called again as stores appear. A store not yet made is null, stays null through the
    // cast and is skipped: the call in openNode finds no status list, the one in openStatusChoices
    // does. The directory belongs to the node, so the node is tested first.
    for (fileHash* store :
         {static_cast<fileHash*>(m_prefs.get()), static_cast<fileHash*>(m_networking.get()),
          static_cast<fileHash*>(m_statusList.get()),
          m_node ? static_cast<fileHash*>(m_node->destinationList()) : nullptr}) {
        if (store) {
            store->setLog(log);
        }
    }
}

// The node with its files, cipher and server role.
void app::openNode() {
    const QDir dataFolder(getFolderData());
    TQnodeParameters params(m_identity->get(QStringLiteral("name")).toText(), kVersion);
    params.useCompression = true;
    params.port = m_networking->get(QStringLiteral("listenPort")).toInteger();
    params.realSendToSelf = true;
    params.attachmentsFolder = dataFolder.filePath(QStringLiteral("attachments"));
    params.deletedNameFile = dataFolder.filePath(QStringLiteral("deleted names"));
    params.privateNotesFile = dataFolder.filePath(QStringLiteral("notes"));
    // The user directory lies in the shared folder, unlike the files above, which lie in the data
    // folder.
    params.destListFile = QDir(sharedFolder()).filePath(QStringLiteral("Paxtell 2 users"));
    checkFirewall(params.port);

    m_node = std::make_unique<TQnode>(params, this, *this);
    logFailedSaves(m_theLog.get());
    // The cipher is set before listening starts in the next step, so no peer connects to a node
    // still without it.
    if (networkSetting(*m_networking, "useEncryption")) {
        m_node->setCrypter(std::make_shared<TQencryptionStandard>(
            m_networking->get(QStringLiteral("netPass")).toText()));
    }
    if (networkSetting(*m_networking, "server")) {
        // The same flag that changeServerRole sets and clears later; setting it here applies the
        // stored role without the network scan that handler asks for.
        m_node->myFlagsSet(QStringLiteral("s"));
    }
    m_serverFactory = std::make_unique<TQnodeServerFactory>(*m_node, *this, *m_environment.bonjour);
    // The UDP and Rendezvous choices are given at creation; later changes arrive through
    // prefChanged.
    m_server =
        TQserver::create(params.port, *m_node, networkSetting(*m_networking, "useUDPscan"),
                         networkSetting(*m_networking, "useRendezvous"), *m_serverFactory, *this);
    // Connections never take the descriptors the toolkit needs: running out of them kills more
    // than a connection.
    if (m_environment.openFileLimit > 0) {
        // Sending and receiving derive their limits from the same figure. A limit of zero or less
        // leaves both as they were made.
        m_node->sendSlots().setLimits(TQsendLimits::within(m_environment.openFileLimit));
        m_server->setReceiveOptions(TQreceiveOptions::within(m_environment.openFileLimit));
    }
    m_scanSide = std::make_unique<TQserverScanSide>(*m_server);
}

// Normally the node listens before the messenger exists; a rebuilt store must be complete before
// any peer can connect.
void app::openListeningAndMessenger(bool rebuildStore) {
    const QString dataFolder = getFolderData();
    // Written once and called at one of two places, before or after the messenger is made. The
    // port setting is registered after listening has begun, so its callback cannot restart a
    // listener that was not yet started.
    const auto listen = [this] {
        m_server->startListening();
        m_networking->registerPrefClient(this, QStringLiteral("listenPort"));
        stepDone(QStringLiteral("listening"));
    };
    if (!rebuildStore) {
        listen();
    }
    if (rebuildStore) {
        // Must exist before the messenger is created, which receives it as a plain pointer; in a
        // normal start that pointer is null.
        m_rebuildNotice = std::make_unique<windowRebuildNotice>();
    }
    m_messenger = TQmessenger::create<PXTmessenger>(
        dataFolder, *m_node, this, *m_random, m_environment.timers, rebuildStore,
        rebuildStore ? dataFolder : QString(), m_rebuildNotice.get());
    stepDone(QStringLiteral("messenger"));
    if (rebuildStore) {
        listen();
    }
    // The scan side and the network settings are lent as plain pointers and stay owned by the
    // application, so they must live as long as the messenger uses them.
    TQscanSources sources;
    sources.listeningSide = m_scanSide.get();
    sources.networking = m_networking.get();
    sources.registerBonjour = [this] { m_server->registerBonjour(); };
    m_messenger->setScanSources(std::move(sources));
    m_messenger->setSettingsStores(m_prefs.get(), m_networking.get());
    m_messenger->setNotifier(this);
    // Copied once at the start; prefChanged has no reaction to this key.
    m_messenger->deleteServerMailAfterDelivery = networkSetting(*m_networking, "serverAutoDelete");
    m_messenger->loggingLevelUserStatus = 5;
}

void app::registerForSettings(bool firstLaunch) {
    registerFor(*m_networking, this,
                {QStringLiteral("routing"), QStringLiteral("server"),
                 QStringLiteral("directToServer"), QStringLiteral("maxHops"),
                 QStringLiteral("useRendezvous"), QStringLiteral("useUDPscan")});
    // Replays only what the earlier steps did not apply. The server role, Rendezvous and UDP scan
    // were already used in openNode, and replaying the role would also start a scan.
    notifyAll(*m_networking, {QStringLiteral("routing"), QStringLiteral("directToServer"),
                              QStringLiteral("maxHops")});
    // Registered now but mostly replayed in openWindows, because the reactions for the roster's
    // look do nothing while there is no main window.
    registerFor(*m_prefs, this,
                {QStringLiteral("styleMainWindow"), QStringLiteral("styleFloatingWindow"),
                 QStringLiteral("sortlast"), kStartupStateKey, QStringLiteral("onlineColor"),
                 QStringLiteral("offlineUsers"), QStringLiteral("useStatusColoring")});
    if (firstLaunch) {
        // Applies the initial login setting to the system once; on later starts it is left alone
        // until the user changes it.
        m_prefs->notifyClients(kStartupStateKey);
    }
}

void app::openStatusChoices() {
    m_statusList = std::make_shared<HVstatusList>(getFolderData(), this);
    // Repeated because the status list has just come into being and had no log at the first call.
    logFailedSaves(m_theLog.get());
    m_statusList->registerPrefClient(this, HVstatusList::choicesKey);
    m_messenger->setStatusList(m_statusList.get());
}

// A user who never had roster data starts "In", takes every peer's rumours and offers his
// choices.
void app::giveOwnEntryItsFirstData() {
    TQdestinationList& directory = *m_node->destinationList();
    const QString me = m_node->myname();
    const auto own = directory.destination(me);
    // Existing data means an earlier run or the user has set it, so nothing is overwritten. A
    // missing own entry is left alone as well.
    if (!own || own->hasDataMap()) {
        return;
    }
    // The status is stamped with the current UTC time; the two entries after it carry an empty
    // date text.
    directory.changeDataNoRefreshSave(me, rosterKeys::status, QStringLiteral("In"),
                                      rosterDateText(m_clock->utcSeconds()));
    directory.changeDataNoRefreshSave(me, QStringLiteral("np"), QStringLiteral("1"), QString());
    const auto order = m_statusList->getOrder();
    // The choices go out as one text in the list's order: "In" and "Lunch" become "In;Lunch".
    // Without an order the text is empty. sendOwnChoices builds the same form, so the two must
    // stay alike.
    directory.changeData(me, QStringLiteral("c"),
                         order ? listUtilities::joinList(*order, QStringLiteral(";")) : QString(),
                         QString());
}

void app::openWindows(const QString& startLine, bool firstLaunch) {
    // Until this store exists the Networking command shows nothing, as it tests for it.
    m_winStates =
        std::make_shared<preferences>(getFolderStorage(), nullptr, QStringLiteral("window states"),
                                      QStringLiteral("prefs"), QStringLiteral("Preferences"));
    makeSoundTable();

    WindowLog::services logServices;
    logServices.winStates = m_winStates;
    logServices.prefs = m_prefs;
    logServices.log = m_theLog.get();
    logServices.dataFolder = getFolderData();
    logServices.hideApplication = [this] { hideApplication(); };
    logServices.screens = m_environment.screens;
    m_theLogWin = new WindowLog(std::move(logServices));
    // Attached as soon as the field exists, before the main window is built. The start line is
    // then put into the field directly, not through the logger.
    m_logFieldRegistration = m_theLog->attachEditField(&m_theLogWin->logField());
    m_theLogWin->logField().appendText(startLine);

    m_theMainWin = new windowMain(m_winStates, m_node->destinationList(), m_environment.screens);
    m_theMainWin->setStatusChoices(m_statusList.get());
    makeMenuBar();
    bindMainWindow();
    // The context is built now, the window when the function is called. It is held by shared
    // pointer because std::function needs a callable it can copy.
    m_theMainWin->makeWindowAdmin = [admin = std::make_shared<appAdminWindow>(
                                         *this, m_environment.showAlert)] { return admin->make(); };
    // An editor that was installed beforehand is kept.
    if (!makeStatusListEditor) {
        installStatusListEditor(*this, makeStatusEditorContext(*this));
    }
    statusMenusSetup();
    makeHidingHandler();
    // This step shows the roster itself only on a first launch, and a notice about failing sounds
    // can follow it then.
    if (firstLaunch) {
        m_theMainWin->show();
        if (m_soundList->quickTimeFails()) {
            quickTimeNotice()->show();
        }
    }
    // The main window now exists, so the settings registered earlier can take effect on it; sent
    // any sooner, prefChanged would have ignored them.
    notifyAll(*m_prefs, {QStringLiteral("sortlast"), QStringLiteral("styleMainWindow"),
                         QStringLiteral("onlineColor"), QStringLiteral("offlineUsers"),
                         QStringLiteral("useStatusColoring")});
    // Once the roster's style has set its size: a log window new to this run opens beside it.
    m_theLogWin->placeBeside(m_theMainWin->geometry());
}

// Last, once everything their actions use exists.
void app::startTimers() {
    const timerDriverFactory& timers = m_environment.timers;
    // Made before the schedule settings are replayed, so that it can hear them. The application
    // itself registers for none of these three keys.
    m_myScanTimer = std::make_unique<scanTimer>(*m_networking, *this, *m_clock, timers);
    notifyAll(*m_networking,
              {QStringLiteral("scheduleScan"), QStringLiteral("scheduleScanTimelength"),
               QStringLiteral("scheduleScanTimeUnit")});
    // Set before the scan starter is made, so a scan it starts finds the flag in place.
    // changeListenPort sets it again for a new port.
    startBonjourAfterScan = true;
    m_myScanStarter = std::make_unique<scanStarter>(*this, timers);
    m_sleeper = SleepHandlerTimer::create(*this, *this, *this, *m_clock, timers);
}

// Only the login item starts the program with its argument: a start by hand is never hidden.
void app::hideWhenLaunchedAtLogin() {
    const auto state = m_prefs->get(kStartupStateKey).objectAs<startupItemsState>();
    // All four must hold. With launching and background both chosen, a start by hand still shows
    // the program, because launchedAtLogin is false; a missing state hides nothing either.
    if (state && state->launch && state->inBackground && m_environment.launchedAtLogin) {
        m_inBackground = true;
        hideApplication();
    }
}

void app::startMailDeletion() {
    m_myAutoMailDeleteTimer = std::make_unique<autoMailDeleter>(*this, m_environment.timers);
    // Reported here and not in startTimers, because the mail deletion timer is the last one made.
    stepDone(QStringLiteral("timers"));
}

void app::stepDone(const QString& step) {
    // The hook is optional; without one the step passes unreported.
    if (m_environment.stepDone) {
        m_environment.stepDone(step);
    }
}

void app::recordVersion() {
    // Written only when the text differs, so an ordinary start saves nothing. As this runs after
    // the windows and timers, a first launch that fails earlier leaves the key missing and counts
    // as a first launch again next time.
    if (m_identity->get(kAppVersionKey).toText() != kVersion) {
        m_identity->setSave(kAppVersionKey, Variant(kVersion));
    }
}

} // namespace pax

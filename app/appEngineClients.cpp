// What the engine tells the application, and the seams later windows and sounds fill.

#include "app/WindowQuickTimeFails.h"
#include "app/app.h"
#include "app/bundleResources.h"
#include "app/sendSoundThread.h"
#include "app/soundMoviePlayer.h"
#include "app/sounds.h"
#include "controls/SystemAlerts.h"
#include "core/TextCompare.h"
#include "messenger/TQenvelope.h"
#include "net/TQmessage.h"
#include "net/TQserver.h"
#include "node/TQnode.h"
#include "roster/PXTmessenger.h"
#include "settings/VKnetworking.h"
#include "settings/VKprefs.h"
#include "settings/notifyParams.h"
#include "settings/userIdentity.h"
#include "ui/main/windowMain.h"

#include <QDir>
#include <QTimer>

namespace pax {

// Turns the engine's callbacks into what the user sees and hears: sounds, attention requests,
// alerts and the main window's scanning state. An arriving message goes through its type to a
// notification setting, and from there to a sound, a request for attention or the front window.
// Two flags carry state between calls: one keeps save failures from stacking up alerts, the other
// delays Bonjour until a scan has ended. The sound table and the QuickTime notice are also made
// here.
void app::TQmessengerClientNewMessage(TQmessage& message, TQenvelope& envelope) {
    // Comes before the check for the user's own mail, so a message he sent himself notifies him
    // like any other.
    notifyMessageArrival(message);
    if (m_node && textEquals(message.get(QStringLiteral("orig")).toText(), m_node->myname())) {
        // Mail the user sent himself: flagged, and read at once unless it was held back.
        envelope.setFlag(QStringLiteral("t"));
        // A message with Mdelay keeps the status it came with, although it already carries the
        // flag.
        if (!message.defined(QStringLiteral("Mdelay"))) {
            envelope.status = QStringLiteral("6");
        }
    }
}

void app::notifyMessageArrival(const TQmessage& message) {
    const QString key = notificationKeyOf(message.get(QStringLiteral("VKtype")).toText());
    if (key.isEmpty() || !m_prefs) {
        return;
    }
    // A setting that holds no notifyParams yields null, and the message then arrives without any
    // notice.
    const auto params = m_prefs->get(key).objectAs<notifyParams>();
    if (!params) {
        return;
    }
    // The three reactions are independent: one message may play a sound, request attention and
    // bring the program forward.
    if (params->soundActive) {
        playNamedSound(params->sound, params->volume);
    }
    if (params->icon && m_inBackground) {
        requestAttention(); // none while one is pending
    }
    if (params->open) {
        bringToFront();
    }
}

// Both "mail" and "ret" lead to "notifyMail", so they share one set of choices; an empty result
// means no notification.
QString app::notificationKeyOf(const QString& messageType) {
    if (textEquals(messageType, QStringLiteral("mail")) ||
        textEquals(messageType, QStringLiteral("ret"))) {
        return QStringLiteral("notifyMail");
    }
    if (textEquals(messageType, QStringLiteral("alert"))) {
        return QStringLiteral("notifyAlert");
    }
    return QString(); // control mail and anything else notify nobody here
}

void app::TQmessengerClientFolderChanged(qint32) {}
void app::TQmessengerClientMessageChanged(TQenvelope&) {}
void app::TQmessengerClientMessageAddedToFolder(TQenvelope&) {}
void app::TQmessengerClientMessageDeletedFromFolder(const QString&, qint32) {}
bool app::TQmessengerClientCancelAutoDelete(const QStringList&) {
    return false;
}
void app::TQmessengerClientChangingMessageStatus(TQenvelope&, const QString&) {}

void app::TQmessengerClientMessageNotStored(const TQmessage& message) {
    if (m_notStoredAlertPending) {
        return;
    }
    // Set before the alert is queued, so further failures are dropped until it has been dealt
    // with; the one alert shown carries the first failure's text.
    m_notStoredAlertPending = true;
    // The texts are chosen now and captured by value, because the message is only a reference and
    // the alert runs later from the event loop.
    const bool statusChange = textEquals(message.get(QStringLiteral("VKctrlType")).toText(),
                                         QStringLiteral("settingsByName"));
    const QString error = statusChange
                              ? QStringLiteral("A status change could not be saved, so it was "
                                               "not sent to the others.")
                              : QStringLiteral("A message could not be saved, so it was not sent.");
    const QString explanation =
        QStringLiteral("The disk that holds your Paxtell data may be full. Make room on it; your "
                       "next changes are sent as usual.");
    // Not inside the engine's own work: the alert waits for the user.
    QTimer::singleShot(0, this, [this, error, explanation] {
        if (m_environment.showAlert) {
            m_environment.showAlert(SystemAlerts::kCaution, error, explanation);
        } else {
            SystemAlerts::SystemAlert(SystemAlerts::kCaution, error, explanation);
        }
        // Cleared only after the alert call returns, so the next failure can raise a new one.
        m_notStoredAlertPending = false;
    });
}

void app::TQmessengerClientNetworkScanStarting() {
    if (m_theMainWin) {
        m_theMainWin->setScanning(true);
    }
}

void app::TQmessengerClientNetworkScanFinished() {
    // Without a server the flag stays set, and a later scan's end tries again.
    if (startBonjourAfterScan && m_server) {
        startBonjourAfterScan = false;
        // Only while the user wants Bonjour: otherwise his name would be announced anyway.
        if (m_networking && m_networking->get(QStringLiteral("useRendezvous")).toBoolean()) {
            m_server->startBonjour(false);
        }
    }
    // Runs whether or not Bonjour was started, to undo the setScanning(true) of the scan's start.
    if (m_theMainWin) {
        m_theMainWin->setScanning(false);
    }
}

void app::autoDeleteOldMail() {
    if (m_messenger) {
        m_messenger->deleteMailOlderThan(500, 2);
        m_messenger->deleteMailOlderThan(500, 3);
    }
}

void app::makeSoundTable() {
    // m_environment.player must be set before this call, since it is dereferenced here and again
    // for the table.
    m_mySoundMoviePlayer = std::make_shared<soundMoviePlayer>(*m_environment.player);
    soundTableSetup setup;
    // The setup carries plain pointers to the movie player and the preferences; this object keeps
    // ownership of both.
    setup.moviePlayer = m_mySoundMoviePlayer.get();
    setup.dataSoundsFolder = QDir(getFolderData()).filePath(QStringLiteral("Sounds"));
    setup.systemSoundsFolder = m_environment.systemSoundsFolder;
    setup.movies = m_environment.movies;
    setup.prefs = m_prefs.get();
    setup.fillDefaultSoundList = [this](sounds& table) { fillDefaultSoundList(table); };
    m_soundList = std::make_unique<sounds>(*m_environment.player, setup);
    fillDefaultSoundList(*m_soundList);
    // The hook is installed only if the messenger already exists, so the messenger has to be made
    // first.
    if (m_messenger) {
        m_messenger->setSendSound([this] {
            sendSoundThread::Run(
                *this, [this] { return m_prefs.get(); }, [this] { return m_soundList.get(); });
        });
    }
}

WindowQuickTimeFails* app::quickTimeNotice() {
    // The host is read only when the window is made; a later change of the identity does not alter
    // an existing notice.
    if (!m_quickTimeNotice) {
        // The host is only ever set on this machine: settings arrive from peers.
        const QString host = m_identity ? m_identity->get(quickTimeHostKey).toText() : QString();
        m_quickTimeNotice =
            new WindowQuickTimeFails(resources().logoBig(), host, m_environment.openUrl);
    }
    return m_quickTimeNotice;
}

} // namespace pax

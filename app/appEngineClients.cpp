// What the engine tells the application, and the seams later windows and sounds fill.

#include "app/app.h"
#include "app/sounds.h"
#include "controls/hidingHandler.h"
#include "net/TQserver.h"
#include "ui/main/windowMain.h"

namespace pax {

void app::TQmessengerClientNewMessage(TQmessage&, TQenvelope&) {}
void app::TQmessengerClientFolderChanged(qint32) {}
void app::TQmessengerClientMessageChanged(TQenvelope&) {}
void app::TQmessengerClientMessageAddedToFolder(TQenvelope&) {}
void app::TQmessengerClientMessageDeletedFromFolder(const QString&, qint32) {}
bool app::TQmessengerClientCancelAutoDelete(const QStringList&) {
    return false;
}
void app::TQmessengerClientChangingMessageStatus(TQenvelope&, const QString&) {}

void app::TQmessengerClientNetworkScanStarting() {
    if (m_theMainWin) {
        m_theMainWin->setScanning(true);
    }
}

void app::TQmessengerClientNetworkScanFinished() {
    if (m_theMainWin) {
        m_theMainWin->setScanning(false);
    }
    if (startBonjourAfterScan && m_server) {
        startBonjourAfterScan = false;
        m_server->startBonjour(true);
    }
}

void app::checkFirewall(qint32) {}
void app::makeSoundTable() {
    m_soundList = std::make_unique<sounds>(*m_environment.player);
    fillDefaultSoundList(*m_soundList);
}

void app::makeHidingHandler() {
    m_myHidingHandler = std::make_unique<PXTHidingHandler>(m_theMainWin);
}

} // namespace pax

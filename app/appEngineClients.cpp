// What the engine tells the application, and the seams later windows and sounds fill.

#include "app/app.h"
#include "net/TQserver.h"
#include "ui/main/windowMain.h"

namespace pax {

void app::prefChanged(const QString&, const Variant&, const Variant&) {}

std::shared_ptr<TQencryption> app::TQnodeClientMakeCrypter(const QString&, QString&) {
    return nullptr;
}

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
void app::makeSoundTable() {}
void app::makeHidingHandler() {}

} // namespace pax

// The application's small services: the cipher for peers, the built-in sound, unit conversion and
// the front window.

#include "app/app.h"
#include "app/bundleResources.h"
#include "app/sounds.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/TextCompare.h"
#include "net/TQencryptionStandard.h"
#include "roster/PXTmessenger.h"
#include "settings/VKnetworking.h"

#include <QApplication>
#include <QFont>

namespace pax {

std::shared_ptr<TQencryption> app::TQnodeClientMakeCrypter(const QString& type, QString& error) {
    if (!textEquals(type, QStringLiteral("std"))) {
        error = QStringLiteral("unknown encryption type");
        return nullptr;
    }
    if (!m_networking) {
        return nullptr; // the node then reports its own "unknown error"
    }
    // Read now, so a pass phrase changed since the start is the one peers use.
    return std::make_shared<TQencryptionStandard>(
        m_networking->get(QStringLiteral("netPass")).toText());
}

void app::fillDefaultSoundList(sounds& table) {
    // Stored even without a sound file: the entry then plays nothing.
    table.set(QStringLiteral("Paxtell Status Change"),
              std::make_shared<soundNX>(table.player(), resources().PaxtellStatusChange(), 100));
}

void app::send(const QString& type, const QString& body, const QStringList& destinations,
               std::shared_ptr<TQattacher> attacher, const QString&, TQtransferProgress* progress,
               bool, const QImage*, double, bool) {
    if (!m_messenger) {
        return;
    }
    auto extras = std::make_shared<Dictionary>();
    extras->setValue(QStringLiteral("VKtype"), Variant(type));
    m_messenger->sendAsync(QString::number(m_clock->ticks()), body, destinations, progress,
                           std::move(attacher), std::move(extras), 0);
}

void app::setClassicListStyle(QWidget& list) {
    // Qt puts the nearest installed family in place of one the machine lacks.
    QFont font = list.font();
    font.setFamily(QStringLiteral("Geneva"));
    font.setPointSize(10);
    font.setBold(true);
    list.setFont(font);
}

double app::timeUnitsToSeconds(qint32 code) {
    switch (code) {
    case 0:
        return 60;
    case 1:
        return 3600;
    case 2:
        return 86400;
    case 3:
        return 604800;
    case 4:
        return 2635200; // a month of 30.5 days
    default:
        return 0;
    }
}

QWidget* app::getFrontWindow() const {
    QWidget* front = QApplication::activeWindow();
    if (!front || !front->isVisible()) {
        return nullptr;
    }
    if (front == m_theLogWin.data() || front == m_theMainWin.data()) {
        return front;
    }
    return nullptr;
}

} // namespace pax

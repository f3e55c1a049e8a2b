// The application's small services: the cipher for peers, the built-in sound, unit conversion and
// the front window.

#include "app/app.h"
#include "app/sounds.h"

namespace pax {

std::shared_ptr<TQencryption> app::TQnodeClientMakeCrypter(const QString&, QString&) {
    return nullptr;
}

void app::fillDefaultSoundList(sounds&) {}

void app::send(const QString&, const QString&, const QStringList&, std::shared_ptr<TQattacher>,
               const QString&, TQtransferProgress*, bool, const QImage*, double, bool) {}

void app::setClassicListStyle(QWidget&) {}

double app::timeUnitsToSeconds(qint32) {
    return 0;
}

QWidget* app::getFrontWindow() const {
    return nullptr;
}

} // namespace pax

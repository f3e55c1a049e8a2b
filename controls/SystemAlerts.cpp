#include "controls/SystemAlerts.h"

namespace pax::SystemAlerts {

void SystemAlert(const QString& message) {
    SystemAlert(kNote, message, QString());
}
void SystemAlert(qint32 type, const QString& message) {
    SystemAlert(type, message, QString());
}
void SystemAlert(qint32, const QString&, const QString&) {}
bool SystemAlert(qint32, const QString&, const QString&, bool) {
    return false;
}

} // namespace pax::SystemAlerts

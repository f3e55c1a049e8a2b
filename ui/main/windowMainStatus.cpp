#include "ui/main/windowMain.h"

#include "core/Clock.h"
#include "node/TQdestinationList.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "ui/main/windowMainContext.h"

namespace pax {

void windowMain::sendStatus(const QString& name, const QString& status, const QString& notes,
                            bool setNotes) {
    if (!m_context || !m_directory) {
        return;
    }
    const QString now = rosterDateText(m_context->clock().utcSeconds());
    m_directory->changeData(name, rosterKeys::status, status, now);
    if (setNotes) {
        m_directory->changeData(name, rosterKeys::notes, notes, now);
    }
    PXTmessenger* messenger = m_context->rosterMessenger();
    if (messenger) {
        messenger->addLogEntry(status, name);
    }
    destinationStatusRefresh(*m_directory, QString());
    if (messenger) {
        messenger->sendControlMailUpdateSettingByName(name);
    }
}

void windowMain::showUpdateStatus(const QString&) {}

} // namespace pax

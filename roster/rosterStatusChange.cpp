#include "roster/rosterStatusChange.h"

#include "core/Clock.h"
#include "core/TextCompare.h"
#include "core/listUtilities.h"
#include "core/stringUtilities.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"

namespace pax {

bool maySetStatusOf(const TQdestination& entry, const QString& myname) {
    if (textEquals(entry.name, myname)) {
        return true;
    }
    const list noProxy =
        listUtilities::splitList(entry.getData(rosterKeys::noProxy), QStringLiteral(";"));
    return listUtilities::findInStringList(myname, noProxy) < 0;
}

bool changeStatusOf(TQdestinationList& directory, PXTmessenger* messenger, const QString& myname,
                    const Clock& clock, const QString& name, const QString& status,
                    const QString& notes, bool setNotes) {
    // The rights are read again now: the user may have taken them back since a dialog opened,
    // and his peers would refuse the change anyway.
    const auto entry = directory.destination(name);
    if (entry && !maySetStatusOf(*entry, myname)) {
        if (messenger) {
            messenger->makeLogEntry(QStringLiteral("Not allowed to set the status of ") +
                                        stringUtilities::escapeForLog(name),
                                    3);
        }
        return false;
    }
    // Later than the change before, or the peers would keep that one.
    const QString date =
        nextRosterDate(clock.utcSeconds(), entry ? entry->getData(rosterKeys::date) : QString());
    if (entry) {
        directory.changeDataNoRefreshSave(name, rosterKeys::status, status, date);
        if (setNotes) {
            directory.changeDataNoRefreshSave(name, rosterKeys::notes, notes, date);
        }
        // One word to the observers (his row alone) and one save for the whole change.
        directory.dataChangedStatusClients(name);
        directory.save();
    }
    if (messenger) {
        messenger->addLogEntry(status, name);
        messenger->sendControlMailUpdateSettingByName(name);
    }
    return true;
}

} // namespace pax

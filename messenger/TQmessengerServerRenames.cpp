#include "messenger/TQmessengerServer.h"

#include "core/Clock.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/TQroutingTable.h"
#include "net/TQstuff.h"
#include "node/TQnode.h"
#include "storage/preferences.h"

namespace pax {

namespace {

// The old name's deletion time: 0 is now. A time far ahead would keep the old name out for good
// (the merge gate refuses older news), so it is held to the lead a deletion may have.
double renameTime(double date, const Clock& clock) {
    const double now = double(clock.utcSeconds());
    if (date == 0) {
        return now;
    }
    const double latest = now + double(TQnode::maxDeletionLeadSeconds);
    return date <= latest ? date : latest;
}

} // namespace

void TQmessengerServer::handleNameChange(const QString& oldName, const QString& newName,
                                         double date) {
    // A received rename can name the local user: an empty or broken name would become the
    // node's own and break forward maps and name lists.
    for (const QString& name : {oldName, newName}) {
        if (!isUsableName(name)) {
            TQNlog(3, QStringLiteral("TQmessengerServer"),
                   QStringLiteral("Ignored a rename of \"%1\" to \"%2\": unusable name")
                       .arg(stringUtilities::escapeForLog(oldName),
                            stringUtilities::escapeForLog(newName)));
            return;
        }
    }
    reportFailures(QStringLiteral("TQmessengerServer:handleNameChange"), [&] {
        m_node.doChangeName(oldName, newName, renameTime(date, clock()));
        // Held here: setting "routing" makes the application replace the engine's table.
        if (const auto table = routingTable; table && table->serverNameChange(oldName, newName)) {
            if (preferences* settings = networkSettings()) {
                settings->set(QStringLiteral("routing"), table->serialize());
                settings->save();
            }
        }
        changeNameBasedSettings(oldName, newName);
        if (m_scanSources.registerBonjour) {
            m_scanSources.registerBonjour();
        }
    });
}

void TQmessengerServer::changeNameBasedSettings(const QString&, const QString&) {}

} // namespace pax

/*
 * Builds and sends the roster's control mail, sets its return delay and writes roster log lines.
 * An update starts from a directory entry, becomes a dictionary of fields, is matched against an
 * older update still waiting, and only then takes a message id and goes to sendAsync. Gathered
 * full updates follow the same path, as the coalescer calls the send method with an empty name.
 */
#include "roster/PXTmessenger.h"

#include "core/TextCompare.h"
#include "core/list.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "net/TQmessage.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/fullUpdateCoalescer.h"
#include "roster/nameListPushTimer.h"
#include "roster/rosterData.h"

namespace pax {

namespace {

const QString kSettingsByName = QStringLiteral("settingsByName");

// The roster fields of a "settingsByName" from the entry; the full update adds the user's rules.
Dictionary rosterFields(const TQdestination& entry, bool full) {
    Dictionary fields;
    fields.setValue(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
    fields.setValue(QStringLiteral("VKctrlType"), kSettingsByName);
    fields.setValue(QStringLiteral("PXTname"), entry.name);
    fields.setValue(QStringLiteral("PXTstatus"), entry.getData(rosterKeys::status));
    fields.setValue(QStringLiteral("PXTnotes"), entry.getData(rosterKeys::notes));
    fields.setValue(QStringLiteral("PXTstatusNotesDate"), entry.getData(rosterKeys::date));
    // A short update leaves these keys out altogether instead of sending them empty.
    if (full) {
        fields.setValue(QStringLiteral("PXTstatusChoices"), entry.getData(rosterKeys::choices));
        fields.setValue(QStringLiteral("PXTDoNotProxyList"), entry.getData(rosterKeys::noProxy));
        fields.setValue(QStringLiteral("PXTnewUsersNoProxy"), entry.getData(rosterKeys::newUsers));
    }
    return fields;
}

} // namespace

PXTmessenger::PXTmessenger(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                           randomGetter& random, const timerDriverFactory& timers, bool rebuild,
                           const QString& rebuildFolder, windowRebuild* rebuildNotice)
    : TQmessengerServer(dataFolder, node, client, random, timers, rebuild, rebuildFolder,
                        rebuildNotice) {
    reportFailures(QStringLiteral("TQmessengerServer:constructor"), [this] {
        myNameListPushTimer = std::make_unique<nameListPushTimer>(*this);
        // The empty name in the callback selects the local user's full update, so however many
        // requests are gathered, one call covers them.
        myFullUpdates = std::make_unique<fullUpdateCoalescer>(
            [this] { sendControlMailUpdateSettingByName(QString()); }, timerDrivers());
        loggingLevelMessages = 5;
    });
}

// Defined here because the header only declares the timer and coalescer types, and unique_ptr
// needs them complete to delete them.
PXTmessenger::~PXTmessenger() = default;

void PXTmessenger::sendControlMailUpdateSettingByName(const QString& name) {
    reportFailures(QStringLiteral("PXTmessenger:sendControlMailUpdateSettingByName"), [&] {
        const TQdestinationList* directory = m_node.destinationList();
        const bool full = name.isEmpty();
        // A missing directory and an unknown name both end as a null entry, so the one test below
        // covers them.
        const auto entry =
            directory ? directory->destination(full ? m_node.myname() : name) : nullptr;
        if (!entry) {
            return;
        }
        list available;
        directory->getAvailableNamesList(available, m_node.myname(), QString(), false);
        QStringList recipients;
        for (qsizetype i = 0; i < available.len(); ++i) {
            recipients.append(available.get(i).toText());
        }
        auto fields = std::make_shared<Dictionary>(rosterFields(*entry, full));
        // Uses entry->name because name is empty for a full update. Replacing a waiting update can
        // change who still needs this one, so the test for an empty list has to follow this call.
        recipients = replaceWaitingUpdates(entry->name, full, *fields, recipients);
        // With nobody to send to (and nobody waiting for an older update), the engine would
        // store nothing either: no id is taken.
        if (recipients.isEmpty()) {
            return;
        }
        const QString messageID = nextControlMailID();
        // Records the id under the same user and kind that replaceWaitingUpdates was given, so
        // that the next such update can find this one.
        noteWaitingUpdate(entry->name, full, messageID);
        sendAsync(messageID, QString(), recipients, nullptr, nullptr, fields, 0);
    });
}

double PXTmessenger::getReturnAfterDelta(TQmessage& message) {
    return reportFailures(
        QStringLiteral("PXTmessenger.getReturnAfterDelta"), returnAfterDelta, [&] {
            // Only the roster update has its own delay; other kinds fall through to the server
            // layer.
            if (textEquals(message.get(QStringLiteral("VKctrlType")).toText(), kSettingsByName)) {
                return 300.0;
            }
            return TQmessengerServer::getReturnAfterDelta(message);
        });
}

void PXTmessenger::addLogEntry(const QString& status, const QString& name) {
    reportFailures(QStringLiteral("PXTmessenger:addLogEntry"), [&] {
        // Status and name may come from a peer: escaped, neither can break or forge a log line.
        QString line = replaceFirst(QStringLiteral("$n:\t$s"), QStringLiteral("$s"),
                                    stringUtilities::escapeForLog(status));
        // The template's own "$n" comes before the status, so a "$n" in the status stays.
        line = replaceFirst(line, QStringLiteral("$n"), stringUtilities::escapeForLog(name));
        makeLogEntry(line, 0);
    });
}

} // namespace pax

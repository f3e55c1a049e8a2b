#include "messenger/TQmessengerServer.h"

#include "core/aHash.h"
#include "core/list.h"
#include "core/reportFailures.h"
#include "messenger/serverSettingsPushTimer.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"

#include <QScopeGuard>

namespace pax {

namespace {

// A push within this many ticks of the last one is deferred.
constexpr double kPushWindowTicks = 3600;

const QString kNameList = QStringLiteral("VKnameList");
const QString kMergeFlag = QStringLiteral("VKnameList+");

Dictionary nameListSettings(const Variant& names) {
    Dictionary settings;
    settings.setValue(kNameList, names);
    settings.setValue(kMergeFlag, Variant(true));
    return settings;
}

} // namespace

void TQmessengerServer::sendEntireNameList(bool leaveOutServers, const QString& nameLeftOut) {
    reportFailures(QStringLiteral("TQmessengerServer:sendEntireNameList"), [&] {
        TQdestinationList* directory = m_node.destinationList();
        if (!directory) {
            return;
        }
        const qint64 now = clock().ticks();
        if (double(now) - lastSettingsSent <= kPushWindowTicks) {
            myServerSettingsPushTimer->start();
            return;
        }
        // This push carries everything the deferred one would have carried.
        myServerSettingsPushTimer->stop();
        lastSettingsSent = double(now);
        list recipients;
        directory->getAvailableNamesList(recipients, nameLeftOut,
                                         leaveOutServers ? QStringLiteral("s") : QString(), true);
        if (recipients.len() > 0) {
            // The entries that fit the line a peer takes, as receivers merge what they get.
            sendControlMailSettings(nameListSettings(nameListToSend(true)), recipients.toTextList(),
                                    QString(), false);
        }
    });
}

void TQmessengerServer::sendNameListByName(const QString& name) {
    reportFailures(QStringLiteral("TQmessengerServer:sendNameListByName"), [&] {
        const TQdestinationList* directory = m_node.destinationList();
        const auto entry = directory ? directory->destination(name) : nullptr;
        if (!entry) {
            return; // a list with an empty entry would reach every receiver's merge
        }
        auto oneEntry = std::make_shared<aHash>();
        oneEntry->set(entry->name, Variant(entry));
        list recipients;
        directory->getAvailableNamesList(recipients, m_node.myname(), QString(), true);
        if (recipients.len() > 0) {
            sendControlMailSettings(nameListSettings(Variant(oneEntry)), recipients.toTextList(),
                                    QString(), false);
        }
    });
}

void TQmessengerServer::TQnetworkScannerScanning() {
    amScanning = true;
}

void TQmessengerServer::TQnetworkScannerFinished() {
    // The pass has ended whatever fails below: a flag left set would stop the pushes of the
    // status hooks for good.
    const auto passEnded = qScopeGuard([this] { amScanning = false; });
    reportFailures(QStringLiteral("TQmessengerServer:TQnetworkScannerFininshed"), [&] {
        TQmessenger::TQnetworkScannerFinished();
        const TQdestinationList* directory = m_node.destinationList();
        if (!directory) {
            return;
        }
        const list servers =
            directory->getFlagNamesList(QStringLiteral("s"), true, true, false, QString());
        if (servers.len() > 0) {
            sendControlMailReqSettings(kMergeFlag, servers.toTextList(), QString());
        }
        if (amServer()) {
            sendEntireNameList(false, QString());
        }
    });
}

} // namespace pax

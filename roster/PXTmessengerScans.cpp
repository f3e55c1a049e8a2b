/*
 * Reacts to what the node learns about its network: a user newly seen in the directory, a request
 * to push the name list, and the end of a scan pass. A new user leads to a request for a full
 * update. The end of a pass first asks others for their name lists and then sends out this node's
 * own data.
 */
#include "roster/PXTmessenger.h"

#include "core/list.h"
#include "core/randomGetter.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/fullUpdateCoalescer.h"

#include <QScopeGuard>

namespace pax {

namespace {

const QString kServerFlag = QStringLiteral("s");
const QString kMergeRequest = QStringLiteral("VKnameList+");

} // namespace

void PXTmessenger::destinationStatusRefresh(TQdestinationList& directory, const QString& name) {
    TQmessengerServer::destinationStatusRefresh(directory, name);
    if (name.isEmpty()) {
        return;
    }
    // Only a direct sighting that made a new entry names a user here: a peer's doing.
    const auto what = [&] {
        return QStringLiteral("PXTmessenger:destinationStatusRefresh for ") +
               stringUtilities::escapeForLog(name);
    };
    TQNhandlePeerInput(QStringLiteral("PXTmessenger"), what, false, [&] {
        // The base class has already handled the refresh; this asks for a full update and does not
        // send one from inside the hook.
        myFullUpdates->request();
        return true;
    });
}

void PXTmessenger::pushNameList() {
    const TQdestinationList* directory = m_node.destinationList();
    // A server pushes in any case; another node does so only if it has a directory with no server
    // on it.
    if (amServer() || (directory && directory->noServerOnList())) {
        sendEntireNameList(false, QString());
    }
}

void PXTmessenger::TQnetworkScannerFinished() {
    // The pass has ended whatever fails below: a flag left set would stop the pushes of the
    // status hooks for good.
    const auto passEnded = qScopeGuard([this] { amScanning = false; });
    reportFailures(QStringLiteral("PXTmessenger:TQnetworkScannerFininshed"), [&] {
        TQmessenger::TQnetworkScannerFinished();
        const TQdestinationList* directory = m_node.destinationList();
        if (!directory) {
            return;
        }
        const QString own = m_node.myname();
        const bool server = amServer();
        QStringList targets =
            directory->getFlagNamesList(kServerFlag, true, true, !server, own).toTextList();
        // A plain node that finds no server asks one other node, picked at random. With a single
        // candidate both bounds are 0, and the check for an empty list keeps the upper bound from
        // becoming -1.
        if (targets.isEmpty() && !server) {
            const QStringList others =
                directory->getNotFlagNamesList(kServerFlag, true, true, true, own).toTextList();
            if (!others.isEmpty()) {
                targets = {others.at(random().getRandom(qint32(others.size() - 1), 0))};
            }
        }
        if (!targets.isEmpty()) {
            sendControlMailReqSettings(kMergeRequest, targets, QString());
        }
        if (server) {
            sendEntireNameList(false, QString());
        }
        sendControlMailUpdateSettingByName(QString());
    });
}

} // namespace pax

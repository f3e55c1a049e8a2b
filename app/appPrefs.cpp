// A stored setting takes effect here: every settings store calls back after it changed a key the
// application registered for.

#include "app/app.h"
#include "core/listUtilities.h"
#include "core/stringUtilities.h"
#include "messenger/TQroutingTable.h"
#include "net/TQserver.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/HVstatusList.h"
#include "roster/PXTmessenger.h"
#include "settings/TextAttributes.h"
#include "settings/startupItemsState.h"
#include "settings/startupItemsUtils.h"
#include "ui/main/HVdestsListBoxHandler.h"

namespace pax {

namespace {

bool isKey(const QString& key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The text colours of the rows without status colouring; the list's style is applied again.
void changeRosterColour(windowMain& window, const QString& key, const Variant& newValue) {
    const Color colour = newValue.toColor();
    const QColor shown(colour.red, colour.green, colour.blue);
    if (isKey(key, "onlineColor")) {
        window.setOnLineUsersColor(shown);
    } else {
        window.setOffLineUsersColor(shown);
    }
    window.setUserListTextAttributes(nullptr);
}

} // namespace

// The first key that matches decides; a registered key without a reaction changes nothing.
void app::prefChanged(const QString& key, const Variant& newValue, const Variant&) {
    if (isKey(key, "styleMainWindow")) {
        if (m_theMainWin) {
            m_theMainWin->setUserListTextAttributes(newValue.objectAs<TextAttributes>());
        }
    } else if (isKey(key, "name")) {
        renameLocalUser(newValue);
    } else if (isKey(key, "sortlast")) {
        if (m_theMainWin && m_theMainWin->destsHandler()) {
            m_theMainWin->destsHandler()->setSortByLastName(newValue.toBoolean());
        }
    } else if (isKey(key, "listenPort")) {
        changeListenPort(newValue);
    } else if (isKey(key, "routing")) {
        changeRouting(newValue);
    } else if (isKey(key, "directToServer")) {
        m_messenger->directToServer = newValue.toBoolean();
    } else if (isKey(key, "server")) {
        changeServerRole(newValue);
    } else if (isKey(key, "maxHops")) {
        m_messenger->maxHopCount = newValue.toInteger();
    } else if (isKey(key, "startupState")) {
        changeStartupState(newValue);
    } else if (isKey(key, "choicesList")) {
        sendOwnChoices();
    } else if (isKey(key, "onlineColor") || isKey(key, "offlineUsers")) {
        if (m_theMainWin) {
            changeRosterColour(*m_theMainWin, key, newValue);
        }
    } else if (isKey(key, "useStatusColoring")) {
        if (m_theMainWin) {
            m_theMainWin->setUseStatusColoring(newValue.toBoolean());
        }
    } else if (isKey(key, "useRendezvous")) {
        m_server->setUseBonjour(newValue.toBoolean());
    } else if (isKey(key, "useUDPscan")) {
        m_server->setUseUDP(newValue.toBoolean());
    }
}

// The node's own name is the old one, whatever the store held before: a refused rename leaves
// the store and the node apart. The peers hear of the rename before the local side carries it.
void app::renameLocalUser(const Variant& newValue) {
    if (!m_node || !m_messenger) {
        return; // the first run's name is stored before there is anything to rename
    }
    const QString oldName = m_node->myname();
    const QString newName = newValue.toText();
    // The name becomes part of settings keys, records and name lists.
    if (!TQmessengerServer::isUsableName(newName)) {
        TQNlog(3, QStringLiteral("app"),
               QStringLiteral("Ignored the new name \"%1\": unusable name")
                   .arg(stringUtilities::escapeForLog(newName)));
        return;
    }
    // Renaming to the same name would record the own name as deleted.
    if (newName == oldName) {
        return;
    }
    const TQdestinationList* directory = m_node->destinationList();
    const QStringList recipients =
        directory ? directory->getAllNamesAsList(oldName).toTextList() : QStringList();
    m_messenger->sendControlMailChangeName(oldName, newName, recipients);
    m_messenger->handleNameChange(oldName, newName, 0);
}

// Stored again unchanged it still restarts listening and asks for a scan.
void app::changeListenPort(const Variant& newValue) {
    const qint32 port = newValue.toInteger();
    m_server->stopListening();
    m_node->setPort(port);
    m_server->storePort(port);
    startBonjourAfterScan = true;
    m_server->startListening();
    m_messenger->scanNetwork();
}

void app::changeRouting(const Variant& newValue) {
    m_messenger->routingTable.reset();
    const QString text = newValue.toText();
    if (!text.isEmpty()) {
        m_messenger->routingTable = std::make_shared<TQroutingTable>(text);
    }
}

// The node saves the directory only when the flag changes; the scan runs either way.
void app::changeServerRole(const Variant& newValue) {
    if (newValue.toBoolean()) {
        m_node->myFlagsSet(QStringLiteral("s"));
    } else {
        m_node->myFlagsClear(QStringLiteral("s"));
    }
    m_messenger->scanNetwork();
}

// Only launching at login is applied now; starting in the background is read at the next start.
void app::changeStartupState(const Variant& newValue) {
    const auto state = newValue.objectAs<startupItemsState>();
    if (!state) {
        return;
    }
    startupItemsUtils::startupItemsUtilsSetStartupState(m_environment.applicationFile, *state,
                                                        m_environment.login);
}

// The delivered text is not used: the list's own order is the menu order the peers must see.
void app::sendOwnChoices() {
    const auto order = m_statusList->getOrder();
    const QString choices =
        order ? listUtilities::joinList(*order, QStringLiteral(";")) : QString();
    m_node->destinationList()->changeData(m_node->myname(), QStringLiteral("c"), choices,
                                          QString());
    m_messenger->sendControlMailUpdateSettingByName(QString());
}

} // namespace pax

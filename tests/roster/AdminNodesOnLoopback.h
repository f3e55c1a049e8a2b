#pragma once

#include "core/listUtilities.h"
#include "messenger/TQroutingTable.h"
#include "messenger/TQscanSources.h"
#include "net/TQconnQueue.h"
#include "node/TQdestinationList.h"
#include "roster/HVstatusList.h"
#include "roster/PXTmessenger.h"
#include "settings/VKnetworking.h"
#include "storage/prefsClient.h"
#include "tests/messenger/RecordingMessengerClient.h"
#include "tests/node/ListeningNode.h"
#include "tests/roster/RecordingStatusMenus.h"

#include <QDir>

#include <memory>

namespace pax::testing {

// A user's node, listening side (Bonjour on, a fake) and roster messenger on one loopback
// address and folder, with its network settings and status list, and in place of the
// application what it does when those change: "routing" gives the messenger a new routing table,
// "choicesList" makes the local user's "c" and sends his full update.
class AdminNode : public ListeningNode, public prefsClient {
public:
    AdminNode(const QString& name, const QString& address, quint16 port, const QString& folder)
        : ListeningNode(name, address, port, folder), networking(dataFolder(folder)),
          statusList(dataFolder(folder), &menus) {
        // The own entry's default address, 127.0.0.1, is another node's here.
        knows(name, address.section(u'.', 3).toInt(), true);
        menus.list = &statusList;
        server->setUseBonjour(true);
        messenger =
            TQmessenger::create<PXTmessenger>(dataFolder(folder), *node, &messengerClient, random);
        messenger->setSettingsStores(nullptr, &networking);
        TQscanSources sources;
        sources.registerBonjour = [this] { server->registerBonjour(); };
        messenger->setScanSources(std::move(sources));
        messenger->setStatusList(&statusList);
        networking.registerPrefClient(this, QStringLiteral("routing"));
        statusList.registerPrefClient(this, HVstatusList::choicesKey);
        networking.notifyClients(QStringLiteral("routing"));
    }
    ~AdminNode() override {
        networking.unregisterPrefClientAll(this);
        statusList.unregisterPrefClientAll(this);
        messenger.reset();
    }

    void prefChanged(const QString& key, const Variant& newValue, const Variant&) override {
        if (key == QStringLiteral("routing")) {
            messenger->routingTable.reset();
            if (const QString text = newValue.toText(); !text.isEmpty()) {
                messenger->routingTable = std::make_shared<TQroutingTable>(text);
            }
        } else if (key == HVstatusList::choicesKey) {
            node->destinationList()->changeData(node->myname(), QStringLiteral("c"), order(),
                                                QString());
            messenger->sendControlMailUpdateSettingByName(QString());
        }
    }

    // The administration window's rename: "chgName" to every known user, the renamed one and
    // this node included; nothing is renamed here before it arrives.
    void renameUser(const QString& oldName, const QString& newName) {
        QStringList recipients = {node->myname()};
        const list known = node->destinationList()->getAllNamesAsList(node->myname());
        for (qsizetype i = 0; i < known.len(); ++i) {
            recipients.append(known.get(i).toText());
        }
        messenger->sendControlMailChangeName(oldName, newName, recipients);
    }

    // A user as this node knows him: seen now, or never and reached through the server via;
    // flags "s" for a server.
    void knows(const QString& name, int host, bool available, const QString& flags = QString(),
               const QString& via = QString()) {
        TQdestinationList& directory = *node->destinationList();
        directory.addTCPIP(name, QStringLiteral("127.0.0.%1").arg(host), available, QString(),
                           QString(), flags, true);
        const auto known = directory.destination(name);
        known->flags = flags;
        known->lastTimeSeenByMe = via.isEmpty() ? double(context.fakeClock.utcSeconds()) : 0;
        known->TCPIPdest().setAvailable(available);
        if (!via.isEmpty()) {
            known->setData(QStringLiteral("s"), via);
        }
    }

    bool idle() const { return node->sendQ()->isEmpty(); }
    QString order() const {
        const auto names = statusList.getOrder();
        return names ? listUtilities::joinList(*names, QStringLiteral(";")) : QString();
    }
    QString dataOf(const QString& name, const QString& key) const {
        const auto found = entry(name);
        return found ? found->getData(key) : QString();
    }

    RecordingMessengerClient messengerClient;
    randomGetter random{7};
    VKnetworking networking;
    RecordingStatusMenus menus;
    HVstatusList statusList;
    std::shared_ptr<PXTmessenger> messenger;

private:
    static QString dataFolder(const QString& folder) {
        return QDir(folder).filePath(QStringLiteral("data"));
    }
};

} // namespace pax::testing

#pragma once

#include "messenger/TQexpirationQueue.h"
#include "messenger/VKfHash.h"
#include "messenger/messengerLayer.h"
#include "net/TQencryptionStandard.h"
#include "node/TQnetworkScanner.h"
#include "node/scanListeningSide.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "roster/rosterNotifier.h"
#include "settings/VKnetworking.h"
#include "settings/notifyParams.h"
#include "storage/preferences.h"
#include "tests/messenger/RecordingMessengerClient.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/ListeningNode.h"
#include "tests/node/ScanFakes.h"
#include "tests/support/ManualTimers.h"

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace pax::testing {

// Writes down the sounds played, as "name@volume"; the application is in front.
class SoundsPlayed : public rosterNotifier {
public:
    void playNamedSound(const QString& sound, qint32 volume) override {
        sounds.append(QStringLiteral("%1@%2").arg(sound).arg(volume));
    }
    bool inBackground() const override { return false; }
    bool attentionPending() const override { return false; }
    void requestAttention() override {}

    QStringList sounds;
};

// A user's real node, listening side (UDP and Bonjour off) and roster messenger on 127.0.0.host,
// with its files in folder. The clock is fake and moves only when a test moves it; the messenger's
// timers fire by hand, and so does the step timer of its network scans, which read their ranges
// from the network settings in the messenger's data folder. Status changes play their sounds into
// a recording notifier, as chosen in main settings of the node's own.
class RosterNode : public ListeningNode {
public:
    RosterNode(const QString& name, int host, quint16 port, const QString& folder)
        : ListeningNode(name, QStringLiteral("127.0.0.%1").arg(host), port, folder),
          scanSide(*server), dataFolder(QDir(folder).filePath(QStringLiteral("data"))) {
        QDir().mkpath(dataFolder);
        networking.emplace(dataFolder);
        messenger = TQmessenger::create<PXTmessenger>(dataFolder, *node, &messengerClient, random,
                                                      timers.factory());
        messenger->setScanSources({&scanSide, &*networking,
                                   [this] { return std::make_unique<FakeScanTimer>(scanTimer); }});
        settings = std::make_unique<preferences>(dataFolder, nullptr, QStringLiteral("preferences"),
                                                 QStringLiteral("prefs"), QString());
        messenger->setSettingsStores(settings.get(), nullptr);
        messenger->setNotifier(&notifier);
    }
    ~RosterNode() override { messenger.reset(); }

    void encrypt(const QString& passPhrase) {
        client.netPass = passPhrase;
        node->setCrypter(std::make_shared<TQencryptionStandard>(passPhrase));
    }
    // Later scans ping 127.0.0.first to .last on the node's port, besides the users it knows.
    void scanRange(int first, int last) {
        networking->set(QStringLiteral("IPscanningActive"), Variant(true));
        networking->set(
            QStringLiteral("IPscanningRangeList"),
            Variant(
                QStringLiteral("127.0.0.%1-%2:%3:t=Lab").arg(first).arg(last).arg(node->port())));
    }
    // One whole scan pass through the messenger. Each step is taken only once the pings of the
    // batch have been answered or failed, so the pass sees everybody in reach whatever the load.
    bool scan() {
        messenger->scanNetwork();
        for (int steps = 0; messenger->scanner() && steps < 100; ++steps) {
            const auto running = messenger->scanner();
            if (!eventually([&] { return node->batchCount(running->batchID()) == 0; })) {
                return false;
            }
            scanTimer->armed = -1;
            if (scanTimer->action) {
                scanTimer->action();
            }
        }
        return !messenger->scanner();
    }

    // The local user's status and note, dated now, sent as his full update.
    void changeOwnStatus(const QString& status, const QString& note) {
        changeStatusOf(node->myname(), status, note);
        messenger->sendControlMailUpdateSettingByName(QString());
    }
    // Stores status and note for name here, dated now, without sending anything.
    void changeStatusOf(const QString& name, const QString& status, const QString& note) {
        const QString date = rosterDateText(context.fakeClock.utcSeconds());
        node->destinationList()->changeDataNoRefreshSave(name, rosterKeys::status, status, date);
        node->destinationList()->changeDataNoRefreshSave(name, rosterKeys::notes, note, date);
    }
    // A roster value of name as this node holds it; "-" when the user is unknown here.
    QString roster(const QString& name, const QString& key) const {
        const auto found = entry(name);
        return found ? found->getData(key) : QStringLiteral("-");
    }
    // A change of name's status plays sound here.
    void notifyOn(const QString& name, const QString& sound, qint32 volume) {
        settings->set_(
            QStringLiteral("notifyStatusChange") + name,
            Variant(std::make_shared<notifyParams>(false, false, false, true, sound, volume)));
    }
    // Moves the clock on and fires each of the messenger's timers that is armed by then.
    void passTime(qint64 seconds) {
        context.fakeClock.advanceSeconds(seconds);
        for (std::size_t i = 0; i < timers.count(); ++i) {
            timers.at(i).fire();
        }
    }
    bool idle() const { return node->sendQ()->isEmpty(); }
    qsizetype stored() const { return messenger->messageStore().len(); }

    TQserverScanSide scanSide;
    QString dataFolder;
    std::optional<VKnetworking> networking;
    std::shared_ptr<FakeScanTimer::State> scanTimer = std::make_shared<FakeScanTimer::State>();
    RecordingMessengerClient messengerClient;
    randomGetter random{11};
    ManualTimers timers;
    std::unique_ptr<preferences> settings;
    SoundsPlayed notifier;
    std::shared_ptr<PXTmessenger> messenger;
};

// Roster nodes of one test on one port, each in its own folder under a temporary one. A node
// stopped and started again keeps its folder, and its clock reads what the others' read.
class RosterNodesOnLoopback {
public:
    RosterNodesOnLoopback() { net.restart(initializeMessengerLayer); }
    ~RosterNodesOnLoopback() { nodes.clear(); }

    RosterNode& start(const QString& name, int host) {
        auto& made = nodes[name];
        made = std::make_unique<RosterNode>(name, host, port, QDir(folder.path()).filePath(name));
        made->context.fakeClock.advanceSeconds(elapsedSeconds);
        if (!passPhrase.isEmpty()) {
            made->encrypt(passPhrase);
        }
        return *made;
    }
    void stop(const QString& name) { nodes.at(name).reset(); }
    RosterNode& operator[](const QString& name) { return *nodes.at(name); }

    // Every running node's clock moves on, and their armed timers fire.
    void passTime(qint64 seconds) {
        elapsedSeconds += seconds;
        for (auto& [name, node] : nodes) {
            if (node) {
                node->passTime(seconds);
            }
        }
    }
    // Whether every running node has nothing left to send.
    bool settled() const {
        for (const auto& [name, node] : nodes) {
            if (node && !node->idle()) {
                return false;
            }
        }
        return true;
    }

    NetLogCapture net;
    RecordingReportHost reports;
    QTemporaryDir folder;
    quint16 port = LoopbackNode::freePort();
    QString passPhrase; // empty: plain
    qint64 elapsedSeconds = 0;
    std::map<QString, std::unique_ptr<RosterNode>> nodes;
};

} // namespace pax::testing

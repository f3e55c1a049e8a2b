// Mail relayed by a server: Ann cannot reach Cal and hands her mail to the server Srv, which
// passes it on; beside it, Dan, who reaches Cal himself, sends the same mail straight to him.
// Each round sends a batch from Ann and then one from Dan, plain and encrypted, and times each
// batch until Cal's messenger has every message: relayed and direct messages per second, and
// their ratio. All four nodes are whole messengers on their own loopback address, one port.

#include "bench/benchNodes.h"
#include "bench/rawBaselines.h"
#include "messenger/TQmessengerClient.h"
#include "messenger/TQmessengerServer.h"
#include "messenger/VKfHash.h"
#include "net/TQconnQueue.h"
#include "net/TQencryptionStandard.h"
#include "net/TQmessage.h"
#include "net/TQserializableFactory.h"
#include "net/TQserver.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/TQnodeContext.h"
#include "tests/net/FakeNetContext.h"
#include "tests/net/FakeNode.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/ServerFakes.h"
#include "tests/node/FakeNetworkInformation.h"
#include "tests/node/nodeParameters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;

// Every message of a batch is sent on its own connection at once; a listener keeps only a few
// of one peer's connections waiting, so a bigger batch would have some turned away to retry later.
constexpr int kBatch = 10;
const QString kPass = QStringLiteral("bench secret");
const QString kText = QStringLiteral("Subject: out\rback at three");

// Counts the mail that reaches the user, and how much of it the server Srv brought.
class ArrivalCounter : public TQmessengerClient {
public:
    void TQmessengerClientNewMessage(TQmessage& message, TQenvelope&) override {
        ++arrived;
        if (message.get(QStringLiteral("from")).toText() == QStringLiteral("Srv")) {
            ++fromServer;
        }
    }
    void TQmessengerClientFolderChanged(qint32) override {}
    void TQmessengerClientMessageChanged(TQenvelope&) override {}
    void TQmessengerClientMessageAddedToFolder(TQenvelope&) override {}
    void TQmessengerClientMessageDeletedFromFolder(const QString&, qint32) override {}
    bool TQmessengerClientCancelAutoDelete(const QStringList&) override { return false; }
    void TQmessengerClientMessageNotStored(const TQmessage&) override {}
    void TQmessengerClientNetworkScanFinished() override {}
    void TQmessengerClientNetworkScanStarting() override {}
    void TQmessengerClientChangingMessageStatus(TQenvelope&, const QString&) override {}

    int arrived = 0;
    int fromServer = 0;
};

// A user's node, listening side and relaying messenger on one loopback address and folder.
class RelayNode {
public:
    RelayNode(const QString& name, int host, quint16 port, const QString& folder, bool encrypted)
        : context(QStringLiteral("127.0.0.%1").arg(host)) {
        node =
            std::make_unique<TQnode>(testing::nodeParameters(name, folder, port), &client, context);
        server = TQserver::create(port, *node, false, false, factory, context.net);
        server->startListening();
        if (encrypted) {
            client.netPass = kPass;
            auto cipher = std::make_shared<TQencryptionStandard>(kPass);
            cipher->encryptBlock("derive the key once, outside the timing");
            node->setCrypter(cipher);
        }
        messenger = TQmessenger::create<TQmessengerServer>(
            QDir(folder).filePath(QStringLiteral("data")), *node, &arrivals, random);
    }
    ~RelayNode() {
        messenger.reset();
        server->close();
        node->close();
    }

    // A user seen just now, reachable or not, a server or not, perhaps only through a server.
    void knows(const QString& name, int host, bool available, const QString& flags = QString(),
               const QString& via = QString()) {
        TQdestinationList& directory = *node->destinationList();
        directory.addTCPIP(name, QStringLiteral("127.0.0.%1").arg(host), available, QString(),
                           QString(), flags, true);
        const auto entry = directory.destination(name);
        entry->flags = flags;
        entry->lastTimeSeenByMe = double(context.clock().utcSeconds());
        entry->TCPIPdest().setAvailable(available);
        if (!via.isEmpty()) {
            entry->setData(QStringLiteral("s"), via);
        }
    }
    bool idle() const { return node->sendQ()->isEmpty(); }

    bench::LoopbackNodeContext context;
    testing::FakeNodeClient client;
    std::unique_ptr<TQnode> node;
    testing::FakeServerFactory factory;
    std::shared_ptr<TQserver> server;
    ArrivalCounter arrivals;
    randomGetter random{11};
    std::shared_ptr<TQmessengerServer> messenger;
};

struct Relay {
    explicit Relay(bool encrypted) : port(testing::LoopbackNode::freePort()) {
        factory = TQNinitializeNetworking(nullptr);
        TQdestination::registerCreator(*factory);
        ann = start(QStringLiteral("Ann"), 1, encrypted);
        srv = start(QStringLiteral("Srv"), 2, encrypted);
        cal = start(QStringLiteral("Cal"), 3, encrypted);
        dan = start(QStringLiteral("Dan"), 4, encrypted);
        srv->node->myFlagsSet(QStringLiteral("s"));
        ann->knows(QStringLiteral("Srv"), 2, true, QStringLiteral("s"));
        ann->knows(QStringLiteral("Cal"), 3, false, QString(), QStringLiteral("Srv"));
        srv->knows(QStringLiteral("Cal"), 3, true);
        dan->knows(QStringLiteral("Cal"), 3, true);
    }
    ~Relay() {
        dan.reset();
        cal.reset();
        srv.reset();
        ann.reset();
        TQNresetNetworking();
    }

    std::unique_ptr<RelayNode> start(const QString& name, int host, bool encrypted) {
        return std::make_unique<RelayNode>(name, host, port, QDir(folder.path()).filePath(name),
                                           encrypted);
    }

    // A batch from sender to Cal; false when Cal did not have all of it within twenty seconds.
    bool sendBatch(RelayNode& sender, const QString& round) {
        const int expected = cal->arrivals.arrived + kBatch;
        for (int i = 0; i < kBatch; ++i) {
            sender.messenger->send(round + u'-' + QString::number(i), kText, {"Cal"}, nullptr,
                                   nullptr, nullptr, 0);
        }
        const QDeadlineTimer deadline(20000);
        while (!(cal->arrivals.arrived >= expected && sender.idle() && srv->idle()) &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return cal->arrivals.arrived >= expected;
    }

    QTemporaryDir folder;
    quint16 port;
    std::shared_ptr<TQserializableFactory> factory;
    std::unique_ptr<RelayNode> ann, srv, cal, dan;
};

void relay(benchmark::State& state, bool encrypted) {
    bench::ensureApplication();
    Relay group(encrypted);
    std::vector<double> relayed, direct;
    int round = 0;
    for (auto _ : state) {
        ++round;
        auto start = std::chrono::steady_clock::now();
        if (!group.sendBatch(*group.ann, QStringLiteral("a%1").arg(round))) {
            state.SkipWithError("Cal did not have every relayed message");
            return;
        }
        relayed.push_back(microsecondsSince(start));
        if (group.cal->arrivals.fromServer != round * kBatch) {
            state.SkipWithError("Ann's mail reached Cal other than through Srv");
            return;
        }
        start = std::chrono::steady_clock::now();
        if (!group.sendBatch(*group.dan, QStringLiteral("d%1").arg(round))) {
            state.SkipWithError("Cal did not have every direct message");
            return;
        }
        direct.push_back(microsecondsSince(start));
    }
    const double relayedMedian = median(relayed);
    const double directMedian = median(direct);
    state.counters["relayed_us"] = relayedMedian;
    state.counters["relayed_msgs_per_s"] = bench::perSecond(kBatch, relayedMedian);
    state.counters["direct_us"] = directMedian;
    state.counters["direct_msgs_per_s"] = bench::perSecond(kBatch, directMedian);
    state.counters["ratio"] = directMedian > 0 ? relayedMedian / directMedian : 0;
}

void relayPlain(benchmark::State& state) {
    relay(state, false);
}
BENCHMARK(relayPlain)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

void relayEncrypted(benchmark::State& state) {
    relay(state, true);
}
BENCHMARK(relayEncrypted)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pax

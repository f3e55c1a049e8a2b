// One scan pass over 127.0.0.1-254 with the pass's own timing (UDP hello, then batches of 50
// pings, each given 2 s), two nodes answering on 127.0.0.2 and .3 and nobody on the other
// addresses: the pass's duration, the most ping connections open at once (never above 50), the
// process's CPU time during the pass (the answering nodes run in it too) and the users found;
// beside the raw baseline measured in the same round: POSIX sockets connecting to the same 254
// addresses in batches of 50 with no waits between them.

#include "bench/benchNodes.h"
#include "bench/rawBaselines.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "net/TQconnQueue.h"
#include "net/TQserializableFactory.h"
#include "net/TQserver.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnetworkScanner.h"
#include "node/TQnetworkScannerClient.h"
#include "node/TQnode.h"
#include "node/TQnodeContext.h"
#include "node/TQnodeServerFactory.h"
#include "node/scanListeningSide.h"
#include "node/scanStepTimer.h"
#include "tests/net/FakeNetContext.h"
#include "tests/net/FakeNode.h"
#include "tests/net/LoopbackNode.h"
#include "tests/node/FakeBonjourAdapters.h"
#include "tests/node/FakeNetworkInformation.h"
#include "tests/node/nodeParameters.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;

constexpr int kLastAddress = 254;
constexpr int kBatch = 50;

// A node listening with the real UDP notifier on its own loopback address.
struct Peer {
    Peer(const QString& name, const QString& address, quint16 port, const QString& folder)
        : context(address), node(std::make_unique<TQnode>(
                                testing::nodeParameters(name, folder, port), &client, context)),
          factory(*node, context, bonjour),
          server(TQserver::create(port, *node, true, false, factory, context.net)) {
        server->startListening();
    }
    ~Peer() {
        server->close();
        node->close();
    }

    bench::LoopbackNodeContext context;
    testing::FakeNodeClient client;
    testing::FakeBonjourAdapters bonjour;
    std::unique_ptr<TQnode> node;
    TQnodeServerFactory factory;
    std::shared_ptr<TQserver> server;
};

// The event loop's timer, noting after every step how many pings the node has open.
class SamplingTimer : public scanStepTimer {
public:
    SamplingTimer(TQnode& node, qsizetype& mostOpen) : m_node(node), m_mostOpen(mostOpen) {}
    void setAction(std::function<void()> action) override {
        m_inner.setAction([this, action] {
            action();
            sample();
        });
    }
    void fireOnceAfter(int milliseconds) override {
        sample(); // the steps inside the scanner's creation come through here too
        m_inner.fireOnceAfter(milliseconds);
    }
    void stop() override { m_inner.stop(); }

private:
    void sample() {
        m_mostOpen = std::max<qsizetype>(m_mostOpen, m_node.sendQ()->connections().size());
    }
    TQnode& m_node;
    qsizetype& m_mostOpen;
    QtScanStepTimer m_inner;
};

// Ends the event loop of the pass when the scanner says it finished.
struct PassEnd : TQnetworkScannerClient {
    void TQnetworkScannerFinished() override {
        finished = true;
        loop.quit();
    }
    void TQnetworkScannerScanning() override {}
    bool finished = false;
    QEventLoop loop;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Non-blocking connects to every address in batches, each batch waited out until every socket
// has connected or failed.
bool rawSweep(quint16 port) {
    for (int first = 1; first <= kLastAddress; first += kBatch) {
        std::vector<pollfd> sockets;
        for (int last = first; last < first + kBatch && last <= kLastAddress; ++last) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in peer{};
            peer.sin_family = AF_INET;
            peer.sin_port = htons(port);
            peer.sin_addr.s_addr = htonl((127u << 24) | unsigned(last));
            ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
            sockets.push_back({fd, POLLOUT, 0});
        }
        if (::poll(sockets.data(), sockets.size(), 5000) < 0) {
            return false;
        }
        for (const pollfd& socket : sockets) {
            ::close(socket.fd);
        }
    }
    return true;
}

qsizetype usersFound(const TQnode& scanning) {
    qsizetype found = 0;
    for (const QString& name : {QStringLiteral("Bob"), QStringLiteral("Cal")}) {
        const auto user = scanning.destinationList()->destination(name);
        found += user && user->isAvailable() ? 1 : 0;
    }
    return found;
}

void scanPass(benchmark::State& state) {
    bench::ensureApplication();
    const auto factory = TQNinitializeNetworking(nullptr);
    TQdestination::registerCreator(*factory);
    QTemporaryDir folder;
    const quint16 port = testing::LoopbackNode::freePort();
    const QDir dir(folder.path());
    Peer ann("Ann", "127.0.0.1", port, dir.filePath("Ann"));
    Peer bob("Bob", "127.0.0.2", port, dir.filePath("Bob"));
    Peer cal("Cal", "127.0.0.3", port, dir.filePath("Cal"));
    const TQserverScanSide side(*ann.server);
    Dictionary range;
    for (int last = 1; last <= kLastAddress; ++last) {
        range.setValue(QStringLiteral("127.0.0.%1").arg(last), qint32(range.count()));
    }

    std::vector<double> pass, cpu, raw;
    qsizetype mostOpen = 0, found = 0;
    for (auto _ : state) {
        PassEnd end;
        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        auto scanner =
            TQnetworkScanner::create(*ann.node, side, &end, range, 2, kBatch,
                                     std::make_unique<SamplingTimer>(*ann.node, mostOpen));
        if (!end.finished) { // a pass with work ends on the event loop, within a minute
            QTimer::singleShot(60000, &end.loop, &QEventLoop::quit);
            end.loop.exec();
        }
        if (!end.finished) {
            state.SkipWithError("the pass did not end within a minute");
            break;
        }
        pass.push_back(microsecondsSince(start));
        cpu.push_back((cpuSeconds() - cpuBefore) * 1e6);
        found = usersFound(*ann.node);
        scanner.reset();

        const auto rawStart = std::chrono::steady_clock::now();
        if (!rawSweep(port)) {
            state.SkipWithError("the raw sweep failed");
            break;
        }
        raw.push_back(microsecondsSince(rawStart));
    }
    state.counters["pass_ms"] = median(pass) / 1000;
    state.counters["cpu_ms"] = median(cpu) / 1000;
    state.counters["most_open"] = double(mostOpen);
    state.counters["users_found"] = double(found);
    state.counters["raw_sweep_ms"] = median(raw) / 1000;
    TQNresetNetworking();
}
BENCHMARK(scanPass)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace pax

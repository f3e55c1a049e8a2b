// One message per connection between two nodes in this process over loopback (127.0.0.1 to
// 127.0.0.2, the same port), each round beside the raw baseline measured in the same loop: POSIX
// sockets doing the same connect, write, reply and close (with libsodium sealing the message for
// the encrypted row). A roster node's receipt is bench_rosterReceipt, a burst from 100 peers
// bench_statusBurst.

#include "bench/benchNodes.h"
#include "bench/netStatusMessage.h"
#include "bench/rawBaselines.h"
#include "net/TQserializableFactory.h"
#include "net/TQstuff.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/RecordingSenderClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;

// Runs the event loop until the client has count results; false after five seconds.
bool waitForResults(const testing::RecordingSenderClient& client, size_t count) {
    const QDeadlineTimer deadline(5000);
    while (client.finished.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return client.finished.size() >= count;
}

// Ann sending to Bob, both on the same port of their own loopback address.
struct TwoNodes {
    explicit TwoNodes(bool encrypted)
        : factory(TQNinitializeNetworking(nullptr)), port(testing::LoopbackNode::freePort()),
          ann(QStringLiteral("Ann"), QStringLiteral("127.0.0.1"), port),
          bob(QStringLiteral("Bob"), QStringLiteral("127.0.0.2"), port) {
        if (encrypted) {
            ann.encryptWith(QStringLiteral("bench secret"));
            bob.encryptWith(QStringLiteral("bench secret"));
            ann.node.nodeCrypter->encryptBlock("derive the key once, outside the timing");
        }
        message = bench::statusMessage(ann.node);
    }

    // One send and its result; the round trip in microseconds, or a negative number on failure.
    double sendOnce() {
        const auto start = std::chrono::steady_clock::now();
        ann.send(*message, QStringLiteral("127.0.0.2"), QStringLiteral("Bob"), client);
        if (!waitForResults(*client, client->finished.size() + 1) ||
            !client->finished.back().error.isEmpty()) {
            return -1;
        }
        const double elapsed = microsecondsSince(start);
        bob.node.handled.clear();
        return elapsed;
    }

    // The wire bytes of the message, as the raw baseline sends them.
    QByteArray plainBody() { return message->buildEncodedMessage(QString(), false).front().text; }

    std::shared_ptr<TQserializableFactory> factory; // networking started before the nodes
    quint16 port;
    testing::LoopbackNode ann;
    testing::LoopbackNode bob;
    std::shared_ptr<TQmessage> message;
    std::shared_ptr<testing::RecordingSenderClient> client =
        std::make_shared<testing::RecordingSenderClient>();
};

void reportAgainstBaseline(benchmark::State& state, std::vector<double>& ours,
                           std::vector<double>& raw) {
    const double oursMedian = median(ours);
    const double rawMedian = median(raw);
    state.counters["ours_us"] = oursMedian;
    state.counters["raw_us"] = rawMedian;
    state.counters["ratio"] = rawMedian > 0 ? oursMedian / rawMedian : 0;
}

// Rounds alternate between the nodes and the raw exchange, so both see the same machine.
void sendOneMessagePerConnection(benchmark::State& state, bool encrypted) {
    bench::ensureApplication();
    TwoNodes nodes(encrypted);
    bench::RawExchange raw("127.0.0.3");
    const QByteArray body = nodes.plainBody();
    const QByteArray reply = QByteArrayLiteral("+\r\n.\r\n");
    std::vector<double> ours;
    std::vector<double> rawTimes;
    for (auto _ : state) {
        const double elapsed = nodes.sendOnce();
        const auto rawStart = std::chrono::steady_clock::now();
        if (elapsed < 0 || !raw.run(body, reply, encrypted)) {
            state.SkipWithError("an exchange did not succeed");
            break;
        }
        rawTimes.push_back(microsecondsSince(rawStart));
        ours.push_back(elapsed);
    }
    reportAgainstBaseline(state, ours, rawTimes);
}

void sendPlain(benchmark::State& state) {
    sendOneMessagePerConnection(state, false);
}
BENCHMARK(sendPlain)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void sendEncrypted(benchmark::State& state) {
    sendOneMessagePerConnection(state, true);
}
BENCHMARK(sendEncrypted)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pax

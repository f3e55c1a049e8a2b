// One message per connection between two nodes in this process over loopback (127.0.0.1 to
// 127.0.0.2, the same port), plain and encrypted: messages per second and the median round trip
// from making the send connection to its reported result.

#include "bench/netStatusMessage.h"
#include "tests/net/LoopbackNode.h"
#include "tests/net/RecordingSenderClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace pax {
namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_netConnections";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Runs the event loop until the client has count results; false after five seconds.
bool waitForResults(const testing::RecordingSenderClient& client, size_t count) {
    const QDeadlineTimer deadline(5000);
    while (client.finished.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return client.finished.size() >= count;
}

void sendOneMessagePerConnection(benchmark::State& state, bool encrypted) {
    ensureApplication();
    const quint16 port = testing::LoopbackNode::freePort();
    testing::LoopbackNode ann(QStringLiteral("Ann"), QStringLiteral("127.0.0.1"), port);
    testing::LoopbackNode bob(QStringLiteral("Bob"), QStringLiteral("127.0.0.2"), port);
    if (encrypted) {
        ann.encryptWith(QStringLiteral("bench secret"));
        bob.encryptWith(QStringLiteral("bench secret"));
        ann.node.nodeCrypter->encryptBlock("derive the key once, outside the timing");
    }
    const auto message = bench::statusMessage(ann.node);
    const auto client = std::make_shared<testing::RecordingSenderClient>();
    std::vector<double> roundTrips;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ann.send(*message, QStringLiteral("127.0.0.2"), QStringLiteral("Bob"), client);
        if (!waitForResults(*client, client->finished.size() + 1) ||
            !client->finished.back().error.isEmpty()) {
            state.SkipWithError("the send did not succeed");
            break;
        }
        roundTrips.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        bob.node.handled.clear();
    }
    state.counters["messages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (!roundTrips.empty()) {
        std::nth_element(roundTrips.begin(), roundTrips.begin() + roundTrips.size() / 2,
                         roundTrips.end());
        state.counters["median_round_trip_us"] = roundTrips[roundTrips.size() / 2];
    }
}

void sendPlain(benchmark::State& state) {
    sendOneMessagePerConnection(state, false);
}
BENCHMARK(sendPlain)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void sendEncrypted(benchmark::State& state) {
    sendOneMessagePerConnection(state, true);
}
BENCHMARK(sendEncrypted)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pax

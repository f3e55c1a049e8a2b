// Peak resident memory of a node whose ten connection slots each hold a maximal plain message
// (every pair as large as the limits let it be, the end line not yet sent), and of a node with
// encryption on that refuses ten such plain messages. Beside them the baseline: the same bytes
// held raw. The figures are peaks above the resident memory at the start, in MiB; "ofLimit" is
// the peak over ten times the message limit (the parser's bound is about 1.5).

#include "bench/processMemory.h"
#include "core/randomGetter.h"
#include "net/NX5listener.h"
#include "net/TQconnQueue.h"
#include "net/TQreceiveConn.h"
#include "tests/net/FakeEndpoint.h"
#include "tests/net/FakeNode.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <vector>

namespace pax {
namespace {

using bench::resetPeak;
using bench::statusField;

constexpr qsizetype kMiB = 1024 * 1024;
constexpr qsizetype kSlots = NX5listener::maxConnected;

TQreceiveOptions options() {
    TQreceiveOptions made;
    made.headerDeadlineMilliseconds = 0;
    made.limits.maxLine = 1 * kMiB;
    made.limits.maxMessage = 4 * kMiB;
    return made;
}

// The header, then pairs of 512 KiB values: as many as the message limit takes in memory.
QByteArray maximalBody() {
    QByteArray body = "plat\r\n\r\nvers\r\n2.1\r\nfromFlags\r\n\r\nfrom\r\nEve\r\ntype\r\nmsg\r\n";
    const TQbodyLimits limits = options().limits;
    const qsizetype valueBytes = limits.maxLine / 2;
    // Text takes two bytes a character; each pair also costs a little beyond its text.
    const qsizetype pairs = limits.maxMessage / (2 * valueBytes + 1024);
    for (qsizetype pair = 0; pair < pairs; ++pair) {
        body += "k" + QByteArray::number(pair) + "\r\ns" + QByteArray(valueBytes - 1, 'v') + "\r\n";
    }
    return body;
}

void receiveTen(benchmark::State& state, bool nodeEncrypts) {
    const QByteArray body = maximalBody();
    for (auto _ : state) {
        testing::FakeNode node;
        if (nodeEncrypts) {
            node.nodeCrypter = std::make_shared<TQencryption>();
        }
        randomGetter random(1);
        const auto queue = std::make_shared<TQconnQueue>();
        std::vector<std::shared_ptr<testing::FakeEndpoint>> peers;
        const qint64 start = resetPeak();
        for (qsizetype slot = 0; slot < kSlots; ++slot) {
            peers.push_back(std::make_shared<testing::FakeEndpoint>());
            TQreceiveConn::create(peers.back(), queue, node, random, options());
            // In pieces, as a socket delivers them; a refused peer is closed after its reply.
            for (qsizetype at = 0; at < body.size() && peers.back()->writes.isEmpty();
                 at += 64 * 1024) {
                peers.back()->deliver(body.mid(at, 64 * 1024));
            }
        }
        const qint64 peak = statusField("VmHWM:") - start;
        state.counters["peakMiB"] = double(peak) / kMiB;
        state.counters["ofLimit"] = double(peak) / double(kSlots * options().limits.maxMessage);
        state.counters["refused"] =
            double(std::count_if(peers.cbegin(), peers.cend(),
                                 [](const auto& peer) { return !peer->writes.isEmpty(); }));
        for (const auto& peer : peers) {
            peer->setClient(nullptr);
        }
    }
}

void holdTenMaximalPlainMessages(benchmark::State& state) {
    receiveTen(state, false);
}
BENCHMARK(holdTenMaximalPlainMessages)->Iterations(1);

void refuseTenPlainMessagesWithEncryptionOn(benchmark::State& state) {
    receiveTen(state, true);
}
BENCHMARK(refuseTenPlainMessagesWithEncryptionOn)->Iterations(1);

// The baseline: the same bytes held raw, once per slot.
void holdTenBodiesRaw(benchmark::State& state) {
    const qsizetype size = maximalBody().size();
    for (auto _ : state) {
        const qint64 start = resetPeak();
        std::vector<QByteArray> held;
        for (qsizetype slot = 0; slot < kSlots; ++slot) {
            held.emplace_back(size, 'v');
        }
        benchmark::DoNotOptimize(held.data());
        state.counters["peakMiB"] = double(statusField("VmHWM:") - start) / kMiB;
    }
}
BENCHMARK(holdTenBodiesRaw)->Iterations(1);

} // namespace
} // namespace pax

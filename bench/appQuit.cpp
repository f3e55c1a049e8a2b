// Quit with 100 available peers, each a node on its own loopback address (127.0.0.2 to
// 127.0.0.101, one port, one process) that answers the goodbye at once: the time from the quit
// request until the program ends its run, beside the raw baseline of the same round: Qt sockets
// connecting to the same 100 listeners at once and closing once all are connected.

#include "bench/benchProgram.h"
#include "bench/rawBaselines.h"
#include "bench/widgetBench.h"
#include "net/TQconnQueue.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "tests/net/LoopbackNode.h"

#include <QApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;

constexpr int kPeers = 100;

// Runs the event loop until done() holds or ten seconds have passed.
template <class Done>
bool runUntil(Done&& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Oli's program, every peer available and known as a running program left them, so the start
// meets nobody new and the quit starts from an idle send queue.
class Program {
public:
    explicit Program(quint16 port)
        : m_program(port, knowPeers, [this](int) { m_ended = true; }), program(m_program.program) {}
    bool ended() const { return m_ended; }

private:
    static void knowPeers(TQdestinationList& directory) {
        for (int i = 0; i < kPeers; ++i) {
            directory.addTCPIP(QStringLiteral("Peer %1").arg(i),
                               QStringLiteral("127.0.0.%1").arg(i + 2), true, QString(),
                               QStringLiteral("2.0.0"), QString(), true);
        }
    }

    bool m_ended = false;
    bench::benchProgram m_program;

public:
    std::unique_ptr<app>& program;
};

void BM_QuitWithGoodbyes(benchmark::State& state) {
    bench::offscreenApplication("bench_appQuit");
    const quint16 port = testing::LoopbackNode::freePort();
    std::vector<std::unique_ptr<testing::LoopbackNode>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<testing::LoopbackNode>(
            QStringLiteral("Peer %1").arg(i), QStringLiteral("127.0.0.%1").arg(i + 2), port));
    }
    std::vector<double> quits, baselines;
    for (auto _ : state) {
        Program oli(port);

        const auto start = std::chrono::steady_clock::now();
        if (oli.program->quitRequest(false)) {
            runUntil([&] { return oli.ended(); });
        }
        quits.push_back(microsecondsSince(start));

        const auto rawStart = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < kPeers; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QStringLiteral("127.0.0.%1").arg(i + 2), port);
        }
        runUntil([&] {
            for (const auto& socket : sockets) {
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    return false;
                }
            }
            return true;
        });
        sockets.clear();
        baselines.push_back(microsecondsSince(rawStart));
    }
    state.counters["quit_ms"] = median(quits) / 1000;
    state.counters["raw_connect_ms"] = median(baselines) / 1000;
}
BENCHMARK(BM_QuitWithGoodbyes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pax

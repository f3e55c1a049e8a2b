// A flood of 2,000 forged UDP "hello" datagrams, each with a name of its own, sent by a peer
// without the pass phrase from 127.0.0.9 to the whole program (in this process, windows on the
// offscreen platform, encryption on). Measured: how soon a well-behaved plain ping is answered
// right after the flood (`ping_after_ms`) and before it (`ping_idle_ms`), the file descriptors
// open beyond the start during the 10 s after it (`most_extra_files`), the resident memory gained
// over the round (`resident_gain_kib`), the users taken in (`forged_users`), and how long the
// quit takes afterwards (`quit_ms`). Baseline in the same run: the same ping bytes answered by a
// bare Qt listener (`raw_ping_ms`).

#include "bench/benchProgram.h"
#include "bench/processMemory.h"
#include "bench/rawBaselines.h"
#include "bench/widgetBench.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/nodeLayer.h"
#include "settings/VKnetworking.h"
#include "tests/net/LoopbackNode.h"

#include <QDir>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;

// Runs the event loop until done() holds or the time is up; whether it holds.
template <class Done>
bool runUntil(Done&& done, int milliseconds) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

constexpr int kDatagrams = 2000;
const QByteArray kPing =
    "plat\r\n\r\nvers\r\n2.0.1\r\nfromFlags\r\n\r\nfrom\r\nEve\r\ntype\r\nping\r\n.\r\n";

void runFor(int milliseconds) {
    runUntil([] { return false; }, milliseconds);
}

int openFiles() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                   .size());
}

// The microseconds from connecting on until the whole reply has come; -1 without one.
double pingMicroseconds(const QString& to, quint16 port) {
    QTcpSocket peer;
    peer.bind(QHostAddress(QStringLiteral("127.0.0.5")));
    QByteArray reply;
    QObject::connect(&peer, &QTcpSocket::connected, [&] { peer.write(kPing); });
    QObject::connect(&peer, &QTcpSocket::readyRead, [&] { reply += peer.readAll(); });
    const auto start = std::chrono::steady_clock::now();
    peer.connectToHost(QHostAddress(to), port);
    return runUntil([&] { return reply.endsWith("\r\n.\r\n"); }, 30000) ? microsecondsSince(start)
                                                                        : -1;
}

void BM_HelloFlood(benchmark::State& state) {
    bench::offscreenApplication("bench_helloFlood");
    initializeNodeLayer(nullptr);
    const quint16 port = testing::LoopbackNode::freePort();
    QTcpServer bare; // the baseline: answers the same ping at once
    bare.listen(QHostAddress(QStringLiteral("127.0.0.2")), port);
    QObject::connect(&bare, &QTcpServer::newConnection, [&bare] {
        while (QTcpSocket* accepted = bare.nextPendingConnection()) {
            QObject::connect(accepted, &QTcpSocket::readyRead, accepted, [accepted] {
                if (accepted->readAll().endsWith(".\r\n")) {
                    accepted->write("+\r\nOli\r\n\r\n2.1\r\n\r\n.\r\n");
                }
            });
        }
    });
    std::vector<double> idle, after, raw, files, gained, taken, quits;
    for (auto _ : state) {
        const qint64 residentBefore = bench::statusField("VmRSS:");
        const int filesBefore = openFiles();
        bool ended = false;
        bench::benchProgram oli(
            port, [](TQdestinationList&) {}, [&ended](int) { ended = true; },
            [](VKnetworking& networking) {
                networking.setSave(QStringLiteral("useEncryption"), Variant(true));
                networking.setSave(QStringLiteral("useUDPscan"), Variant(true));
                networking.setSave(QStringLiteral("useRendezvous"), Variant(false));
            });
        runFor(2000); // the first scan
        idle.push_back(pingMicroseconds(QStringLiteral("127.0.0.1"), port));
        raw.push_back(pingMicroseconds(QStringLiteral("127.0.0.2"), port));

        QUdpSocket forger;
        forger.bind(QHostAddress(QStringLiteral("127.0.0.9")), 0);
        for (int i = 0; i < kDatagrams; ++i) {
            forger.writeDatagram(
                "hello\r\n" + QStringLiteral("Forged %1\r\n\r\n2.0.1\r\n\r\n").arg(i).toUtf8(),
                QHostAddress(QStringLiteral("127.0.0.1")), port);
            if (i % 50 == 49) {
                runFor(5);
            }
        }
        after.push_back(pingMicroseconds(QStringLiteral("127.0.0.1"), port));
        int most = 0;
        for (int i = 0; i < 100; ++i) {
            most = std::max(most, openFiles() - filesBefore);
            runFor(100);
        }
        files.push_back(most);
        taken.push_back(double(oli.program->node()->destinationList()->len() - 1));
        gained.push_back(double(bench::statusField("VmRSS:") - residentBefore) / 1024);

        const auto start = std::chrono::steady_clock::now();
        if (oli.program->quitRequest(false)) {
            runUntil([&] { return ended; }, 30000);
        }
        quits.push_back(microsecondsSince(start));
    }
    state.counters["ping_idle_ms"] = median(idle) / 1000;
    state.counters["ping_after_ms"] = median(after) / 1000;
    state.counters["raw_ping_ms"] = median(raw) / 1000;
    state.counters["most_extra_files"] = median(files);
    state.counters["forged_users"] = median(taken);
    state.counters["resident_gain_kib"] = median(gained);
    state.counters["quit_ms"] = median(quits) / 1000;
}
BENCHMARK(BM_HelloFlood)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pax

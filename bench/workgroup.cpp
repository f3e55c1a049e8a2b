// A workgroup started within a few seconds: N - 1 programs in processes of their own and Oli's in
// this process, each by its own start-up on 127.0.0.x with the default settings (UDP and
// encryption on), finding one another by themselves. bench/workgroup.sh runs it in a private
// network namespace for each size. Measured:
// - `converged_s`: until every program lists every other available (-1: not within the ceiling),
//   and `missing_pairs_later`: the most pairs not listed available at the end of any minute of
//   the idle span that follows;
// - `one_change_p95_ms`, `one_change_reached_pct`: Oli's own status change, five times, reaching
//   each other program (its directory file holds the status);
// - `ten_changes_p95_ms`, `ten_changes_reached`: ten statuses set at once (Oli sets ten users'),
//   each reaching each other program (the pairs reached, of 10 × (N - 1));
// - `startup_cpu_s`, `startup_mb`: processor time of all programs and bytes on loopback in the
//   first 60 s;
// - `idle_cpu_pct`, `idle_kb_min`: the same over the idle span afterwards, per minute (100 % = one
//   core), without the driver's own check each minute (`idle_check_cpu_pct`, reading every
//   program's directory). The span is 5 minutes, so that it holds name-list pushes as a group's
//   steady state does (each program pushes every 2 to 15 minutes); PAXTELL_BENCH_IDLE_MINUTES=n
//   changes it.
// Baseline in the same run: `raw_round_ms`, one message sealed and answered with bare sockets and
// libsodium, once for each other program, one after the other.

#include "bench/benchProgram.h"
#include "bench/rawBaselines.h"
#include "bench/widgetBench.h"
#include "node/nodeLayer.h"
#include "settings/VKprefs.h"
#include "tests/app/WorkgroupOnLoopback.h"
#include "tests/net/LoopbackNode.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace pax {
namespace {

constexpr int kStartupWindowMs = 60000;
constexpr int kConvergeCeilingMs = 180000;
constexpr int kChangeCeilingMs = 60000;

double ownCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int idleSpanMinutes() {
    const int minutes = qEnvironmentVariableIntValue("PAXTELL_BENCH_IDLE_MINUTES");
    return minutes > 0 ? minutes : 5;
}

double percentile95(std::vector<double> samples) {
    if (samples.empty()) {
        return -1;
    }
    std::sort(samples.begin(), samples.end());
    return samples.at(std::min(samples.size() - 1, samples.size() * 95 / 100));
}

// Runs the event loop without polling, so the driver's own processor time is Oli's program's.
void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Follows statuses until every program holds each, or the ceiling: the milliseconds each
// (program, status) pair took, for the pairs that arrived.
std::vector<double> arrivals(const testing::WorkgroupOnLoopback& group,
                             const QList<QByteArray>& statuses) {
    std::vector<double> took;
    std::vector<std::vector<bool>> arrived(std::size_t(group.size()),
                                           std::vector<bool>(std::size_t(statuses.size())));
    qsizetype left = group.size() * statuses.size();
    QElapsedTimer since;
    since.start();
    while (left > 0 && since.elapsed() < kChangeCeilingMs) {
        for (qsizetype i = 0; i < group.size(); ++i) {
            QFile file(group.at(i).directoryFile());
            const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            for (qsizetype s = 0; s < statuses.size(); ++s) {
                if (!arrived[std::size_t(i)][std::size_t(s)] && text.contains(statuses.at(s))) {
                    arrived[std::size_t(i)][std::size_t(s)] = true;
                    took.push_back(double(since.elapsed()));
                    --left;
                }
            }
        }
        runFor(10);
    }
    return took;
}

void BM_Workgroup(benchmark::State& state) {
    bench::offscreenApplication("bench_workgroup");
    initializeNodeLayer(nullptr);
    const int size = int(state.range(0));
    for (auto _ : state) {
        bench::RawExchange raw("127.0.0.200");
        const auto rawStart = std::chrono::steady_clock::now();
        for (int i = 1; i < size; ++i) {
            raw.run(QByteArray(400, 's'), "+\r\n.\r\n", true);
        }
        state.counters["raw_round_ms"] = bench::microsecondsSince(rawStart) / 1000;

        const quint16 port = testing::LoopbackNode::freePort();
        QTemporaryDir homes;
        // PAXTELL_KEEP_HOMES=1 keeps the programs' folders (logs, directories) for a look after.
        homes.setAutoRemove(qEnvironmentVariableIsEmpty("PAXTELL_KEEP_HOMES"));
        if (!homes.autoRemove()) {
            qInfo("programs' folders kept in %s", qPrintable(homes.path()));
        }
        testing::WorkgroupOnLoopback group(size - 1, 2, port, homes.path());
        // PAXTELL_BENCH_LOG_LEVEL=n: the programs log up to level n into their log files.
        if (const int level = qEnvironmentVariableIntValue("PAXTELL_BENCH_LOG_LEVEL"); level > 0) {
            for (qsizetype i = 0; i < group.size(); ++i) {
                VKprefs(group.at(i).storageFolder())
                    .setSave(QStringLiteral("logLevel"), Variant(qint32(level)));
            }
        }
        const QStringList everyone = group.names() + QStringList{QStringLiteral("Oli")};
        const qint64 bytesAtStart = testing::WorkgroupOnLoopback::loopbackBytes();
        const double ownAtStart = ownCpuSeconds();
        QElapsedTimer started;
        started.start();
        bench::benchProgram oli(
            port, [](TQdestinationList&) {}, [](int) {},
            [](VKnetworking& networking) {
                // The settings every program starts with: encryption and the UDP scan on.
                networking.setSave(QStringLiteral("useEncryption"), Variant(true));
                networking.setSave(QStringLiteral("useUDPscan"), Variant(true));
            });
        group.startAll();
        const auto missing = [&] {
            return testing::missingIn(*oli.program, everyone) + group.missingPairs(everyone);
        };
        double converged = -1;
        while (started.elapsed() < kConvergeCeilingMs) {
            if (missing() == 0) {
                converged = double(started.elapsed()) / 1000;
                break;
            }
            runFor(1000);
        }
        state.counters["converged_s"] = converged;
        runFor(int(std::max<qint64>(0, kStartupWindowMs - started.elapsed())));
        state.counters["startup_cpu_s"] = group.cpuSeconds() + ownCpuSeconds() - ownAtStart;
        state.counters["startup_mb"] =
            double(testing::WorkgroupOnLoopback::loopbackBytes() - bytesAtStart) / 1e6;

        std::vector<double> one;
        for (int round = 0; round < 5; ++round) {
            const QByteArray status = QStringLiteral("Round%1").arg(QChar(u'A' + round)).toUtf8();
            testing::setStatusIn(*oli.program, QStringLiteral("Oli"), QString::fromUtf8(status));
            const auto took = arrivals(group, {status});
            one.insert(one.end(), took.begin(), took.end());
            runFor(1000);
        }
        state.counters["one_change_p95_ms"] = percentile95(one);
        state.counters["one_change_reached_pct"] = 100.0 * double(one.size()) / (5.0 * (size - 1));

        QList<QByteArray> ten;
        for (int i = 0; i < 10 && i < group.size(); ++i) {
            ten.append(QStringLiteral("Meeting%1").arg(QChar(u'A' + i)).toUtf8());
            testing::setStatusIn(*oli.program, group.names().at(i), QString::fromUtf8(ten.last()));
        }
        const auto tenTook = arrivals(group, ten);
        state.counters["ten_changes_p95_ms"] = percentile95(tenTook);
        state.counters["ten_changes_reached"] = double(tenTook.size());
        state.counters["ten_changes_pairs"] = double(ten.size() * group.size());

        runFor(5000); // what the changes started settles
        const double idleCpu = group.cpuSeconds() + ownCpuSeconds();
        const qint64 idleBytes = testing::WorkgroupOnLoopback::loopbackBytes();
        const int idleMinutes = idleSpanMinutes();
        qsizetype missingLater = 0;
        double checking = 0; // the driver's reading of every directory, no program's work
        for (int minute = 0; minute < idleMinutes; ++minute) {
            runFor(60000);
            const double before = ownCpuSeconds();
            missingLater = std::max(missingLater, missing());
            checking += ownCpuSeconds() - before;
        }
        state.counters["idle_cpu_pct"] =
            (group.cpuSeconds() + ownCpuSeconds() - idleCpu - checking) / 0.6 / idleMinutes;
        state.counters["idle_check_cpu_pct"] = checking / 0.6 / idleMinutes;
        state.counters["idle_kb_min"] =
            double(testing::WorkgroupOnLoopback::loopbackBytes() - idleBytes) / 1000 / idleMinutes;
        state.counters["idle_minutes"] = idleMinutes;
        state.counters["missing_pairs_later"] = double(missingLater);
        state.counters["all_running"] = group.allRunning() ? 1 : 0;
    }
}
BENCHMARK(BM_Workgroup)
    ->Arg(20)
    ->Arg(30)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
} // namespace pax

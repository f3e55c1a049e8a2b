// Cost of the directory of users at the size of a large workgroup: loading the directory file,
// merging one sighting of a known user, saving one changed user (the append and its sync), the
// saves of a scan's replies, and the memory a loaded directory takes per user beside its bytes
// on disk.

#include "bench/benchNodes.h"
#include "bench/workgroup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>
#include <sys/stat.h>

#include <utility>

#include <benchmark/benchmark.h>

namespace pax {
namespace {

using bench::userName;
using bench::Workgroup;

void loadDirectory(benchmark::State& state) {
    const Workgroup group(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(group.open());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(loadDirectory)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A known user seen again, as every received message and ping reply merges its sender.
void mergeSighting(benchmark::State& state) {
    Workgroup group(state.range(0));
    const QString name = userName(state.range(0) / 2);
    bool available = false;
    for (auto _ : state) {
        group.directory->addTCPIP(name, QStringLiteral("127.0.1.1"), available, QString(),
                                  QStringLiteral("2.0.1"), QString(), true);
        available = !available;
    }
}
BENCHMARK(mergeSighting)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One user's status changed and saved, as a received status change is: the file grows by that
// user's record, synced once, and is written whole only now and then.
void saveOneChange(benchmark::State& state) {
    Workgroup group(state.range(0));
    qint64 round = 0;
    for (auto _ : state) {
        ++round;
        group.directory->changeDataNoRefreshSave(
            userName(round % state.range(0)), QStringLiteral("+t"),
            QStringLiteral("Out %1").arg(round), QString::number(1700000000 + round));
        benchmark::DoNotOptimize(group.directory->save());
    }
}
BENCHMARK(saveOneChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Heap bytes in use just now.
size_t heapInUse() {
    return mallinfo2().uordblks;
}

// The loaded directory's heap bytes per user, beside the file's bytes per user (the baseline).
void memoryPerUser(benchmark::State& state) {
    const Workgroup group(state.range(0));
    const double users = double(state.range(0));
    double perUser = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto loaded = group.open();
        perUser = double(heapInUse() - before) / users;
        benchmark::DoNotOptimize(loaded);
    }
    const double onDisk = double(QFileInfo(group.filePath()).size()) / users;
    state.counters["heap_bytes_per_user"] = perUser;
    state.counters["file_bytes_per_user"] = onDisk;
    state.counters["ratio"] = perUser / onDisk;
}
BENCHMARK(memoryPerUser)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A save appends to the file or renames a new one into place: its inode and length tell one
// save from the next.
std::pair<ino_t, off_t> versionOf(const QString& path) {
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0
               ? std::pair{status.st_ino, status.st_size}
               : std::pair<ino_t, off_t>{};
}

// The replies of a scan of 254 addresses, each merged and asked to be saved as a ping reply is,
// range(1) replies arriving in each turn of the event loop: the directory writes per scan
// (before sightings were saved once per loop turn, every reply wrote the file).
void scanReplies(benchmark::State& state) {
    bench::ensureApplication();
    Workgroup group(state.range(0));
    const QString file = group.filePath();
    const int perTurn = int(state.range(1));
    qint64 writes = 0;
    for (auto _ : state) {
        for (int host = 1; host <= 254; ++host) {
            const auto before = versionOf(file);
            group.directory->addTCPIP(userName(host), QStringLiteral("127.0.0.%1").arg(host), true,
                                      QString(), QStringLiteral("2.0.1"), QString(), true);
            group.directory->saveSoon();
            if (host % perTurn == 0 || host == 254) {
                QCoreApplication::processEvents();
            }
            writes += versionOf(file) != before ? 1 : 0;
        }
    }
    state.counters["writes_per_scan"] = double(writes) / double(state.iterations());
}
BENCHMARK(scanReplies)->Args({1000, 1})->Args({1000, 16})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pax

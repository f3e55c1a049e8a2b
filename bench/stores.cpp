// Cost of writing the stores: a whole settings file saved atomically, and one key of the
// one-file-per-key store. Both include the temporary file, its flush to disk and the rename.

#include "storage/fHash.h"
#include "storage/fileHash.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace pax {
namespace {

void fillStore(fHash& store, qint64 keys) {
    for (qint64 i = 0; i < keys; ++i) {
        store.set(QStringLiteral("msg%1").arg(i), qint32(i));
    }
}

void saveSettingsFile(benchmark::State& state) {
    QTemporaryDir folder;
    fileHash store(QDir(folder.path()).filePath("preferences"), "prefs");
    const QList<Variant> values = {QStringLiteral("Vornik Zoom"), qint32(75), true,
                                   Color{170, 170, 170}};
    for (qint64 i = 0; i < state.range(0); ++i) {
        store.set(QStringLiteral("setting%1").arg(i), values[i % values.size()]);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.save());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(saveSettingsFile)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Rewrites one key of a store that already holds range(0) keys.
void fHashSetExistingKey(benchmark::State& state) {
    QTemporaryDir folder;
    fHash store(folder.path(), "ttxt", "TEXT");
    fillStore(store, state.range(0));
    qint32 value = 0;
    for (auto _ : state) {
        store.set(QStringLiteral("msg0"), value++);
    }
}
BENCHMARK(fHashSetExistingKey)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Adds a key to a store of range(0) keys: a new key is first looked for under another
// spelling, which lists the folder.
void fHashSetNewKey(benchmark::State& state) {
    QTemporaryDir folder;
    fHash store(folder.path(), "ttxt", "TEXT");
    fillStore(store, state.range(0));
    qint64 next = 0;
    for (auto _ : state) {
        const QString key = QStringLiteral("new%1").arg(next++);
        store.set(key, qint32(1));
        state.PauseTiming();
        store.deleteKey(key);
        state.ResumeTiming();
    }
}
BENCHMARK(fHashSetNewKey)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pax

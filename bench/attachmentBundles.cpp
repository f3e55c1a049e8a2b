// Bundling one 100 MB file as "none", compressed and "macbin", beside a plain copy of the file
// in the same run. Counters: MB/s of the file's bytes, and the peak resident memory above the
// start in MiB (bundles are streamed: a few MiB, never near the file's size).

#include "bench/processMemory.h"
#include "messenger/TQfileAttacher.h"
#include "net/fileRef.h"
#include "platform/PluginHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace pax {
namespace {

constexpr qint64 kFileBytes = 100 * 1000 * 1000;
constexpr double kMiB = 1024.0 * 1024.0;

// Text-like bytes that compress about as well as documents do.
const QString& sourceFile(const QTemporaryDir& dir) {
    static const QString path = [&] {
        const QString made = QDir(dir.path()).filePath("source.txt");
        QFile out(made);
        out.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint32 seed = 12345;
        for (qint64 written = 0; written < kFileBytes; written += block.size()) {
            for (char& byte : block) {
                seed = seed * 1103515245 + 12345;
                byte = char('a' + (seed >> 16) % 20);
            }
            out.write(block.left(qsizetype(std::min<qint64>(block.size(), kFileBytes - written))));
        }
        return made;
    }();
    return path;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void report(benchmark::State& state, double seconds, qint64 startMemory) {
    state.counters["MBps"] = double(kFileBytes) / 1e6 / seconds;
    state.counters["peakMiB"] = double(bench::statusField("VmHWM:") - startMemory) / kMiB;
}

// mode 0: "none"; 1: "none" compressed; 2: "macbin"; 3: the baseline, a plain file copy.
void bundleOneFile(benchmark::State& state) {
    const int mode = int(state.range(0));
    const QString source = sourceFile(folder());
    PluginHost host;
    // The plug-in is built into app/ beside bench/.
    host.loadPlugin(QFileInfo("/proc/self/exe").canonicalPath() + "/../app", "MacBinaryCodec");
    TQfileAttacher attacher(
        nullptr, {nullptr, nullptr, nullptr, host.findClass("MacBinaryStream"), nullptr});
    attacher.add(source);
    const QString bundles = QDir(folder().path()).filePath("bundles");
    for (auto _ : state) {
        const qint64 start = bench::resetPeak();
        const auto began = std::chrono::steady_clock::now();
        if (mode == 3) {
            const QString copy = QDir(folder().path()).filePath("copy");
            QFile::copy(source, copy);
            QFile::remove(copy);
        } else {
            const auto bundle =
                attacher.bundleAttachments(bundles, mode == 1, mode == 2 ? "macbin" : "none");
            if (bundle.bundle) {
                bundle.bundle->remove();
            } else {
                state.SkipWithError("no bundle was written");
            }
        }
        report(state,
               std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
               start);
    }
}
BENCHMARK(bundleOneFile)
    ->ArgName("mode")
    ->Arg(3)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace pax

// Encoding throughput of a 50 MiB file into MacBinary chunks of 2048 bytes written to a file,
// against a plain copy of the same file in the same chunks.
#include "macbinary_source.h"

#include "macbinary/MacBinaryStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 fileLength = 50 * 1024 * 1024;
constexpr qint32 chunk = 2048;

struct Files {
    QTemporaryDir dir;
    QString source = dir.filePath("source");
    QString output = dir.filePath("output");
    Files() { writeBenchmarkSource(source, fileLength); }
};

Files& files() {
    static Files theFiles;
    return theFiles;
}

void BM_EncodeMacBinary(benchmark::State& state) {
    for (auto _ : state) {
        QFile out(files().output);
        out.open(QIODevice::WriteOnly);
        pax::MacBinaryStream stream;
        stream.EncodeConstructor(files().source);
        while (!stream.EndOfFile()) {
            out.write(stream.Encode(chunk));
        }
        stream.Close();
    }
    state.SetBytesProcessed(state.iterations() * fileLength);
}
BENCHMARK(BM_EncodeMacBinary)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
    for (auto _ : state) {
        QFile in(files().source);
        in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QFile out(files().output);
        out.open(QIODevice::WriteOnly);
        QByteArray buffer(chunk, '\0');
        qint64 got = 0;
        while ((got = in.read(buffer.data(), chunk)) > 0) {
            out.write(buffer.constData(), got);
        }
    }
    state.SetBytesProcessed(state.iterations() * fileLength);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

} // namespace

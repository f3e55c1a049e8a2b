// Encoding throughput of a 50 MiB file into MacBinary chunks of 2048 bytes (as the attachment
// code asks for them) written to a file, against an ordinary copy of the same file through a
// 64 KiB buffer.
#include "macbinary_source.h"

#include "macbinary/MacBinaryStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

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

void encodeOnce() {
    QFile out(files().output);
    out.open(QIODevice::WriteOnly);
    pax::MacBinaryStream stream;
    stream.EncodeConstructor(files().source);
    while (!stream.EndOfFile()) {
        out.write(stream.Encode(chunk));
    }
    stream.Close();
}

void BM_EncodeMacBinary(benchmark::State& state) {
    for (auto _ : state) {
        encodeOnce();
    }
    state.SetBytesProcessed(state.iterations() * fileLength);
}
BENCHMARK(BM_EncodeMacBinary)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
    for (auto _ : state) {
        plainCopy(files().source, files().output);
    }
    state.SetBytesProcessed(state.iterations() * fileLength);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// Encoding and the plain copy in turn, so both see the same disk and cache: the ratio of their
// medians.
void BM_EncodeAgainstCopy(benchmark::State& state) {
    std::vector<double> encode;
    std::vector<double> copy;
    for (auto _ : state) {
        copy.push_back(millisecondsOf([] { plainCopy(files().source, files().output); }));
        encode.push_back(millisecondsOf(encodeOnce));
    }
    reportAgainstCopy(state, "encode_ms", encode, copy);
}
BENCHMARK(BM_EncodeAgainstCopy)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

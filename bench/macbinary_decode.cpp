// Decoding throughput of a 50 MiB MacBinary stream fed in chunks of 2048 bytes into a file.
#include "macbinary_source.h"

#include "macbinary/MacBinaryStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 forkLength = 50 * 1024 * 1024;
constexpr qint64 chunk = 2048;

struct Stream {
    QTemporaryDir dir;
    QByteArray bytes;
    Stream() {
        const QString source = dir.filePath("source");
        writeBenchmarkSource(source, forkLength);
        pax::MacBinaryStream encoder;
        encoder.EncodeConstructor(source);
        bytes.reserve(encoder.Length());
        while (!encoder.EndOfFile()) {
            bytes += encoder.Encode(chunk);
        }
    }
};

Stream& stream() {
    static Stream theStream;
    return theStream;
}

void BM_DecodeMacBinary(benchmark::State& state) {
    const QByteArray& bytes = stream().bytes;
    const QString destination = stream().dir.filePath("decoded");
    for (auto _ : state) {
        pax::MacBinaryStream decoder;
        decoder.DecodeConstructor(bytes.left(128));
        decoder.SetDecodeDesitination(destination);
        for (qint64 at = 128; at < bytes.size(); at += chunk) {
            decoder.Decode(bytes.constData() + at, qMin(chunk, bytes.size() - at));
        }
        decoder.Close();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeMacBinary)->Unit(benchmark::kMillisecond);

} // namespace

// Decoding throughput of a 50 MiB MacBinary stream fed in chunks of 2048 bytes into a file,
// against an ordinary copy of the source file through a 64 KiB buffer.
#include "macbinary_source.h"

#include "macbinary/MacBinaryStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr qint64 forkLength = 50 * 1024 * 1024;
constexpr qint64 chunk = 2048;

struct Stream {
    QTemporaryDir dir;
    QByteArray bytes;
    QString source = dir.filePath("source");
    Stream() {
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

void decodeOnce(const QByteArray& bytes, const QString& destination) {
    pax::MacBinaryStream decoder;
    decoder.DecodeConstructor(bytes.left(128));
    decoder.SetDecodeDesitination(destination);
    for (qint64 at = 128; at < bytes.size(); at += chunk) {
        decoder.Decode(bytes.constData() + at, qMin(chunk, bytes.size() - at));
    }
    decoder.Close();
}

void BM_DecodeMacBinary(benchmark::State& state) {
    const QByteArray& bytes = stream().bytes;
    const QString destination = stream().dir.filePath("decoded");
    for (auto _ : state) {
        decodeOnce(bytes, destination);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeMacBinary)->Unit(benchmark::kMillisecond);

// Decoding and the ordinary copy of the source file in turn: the ratio of their medians.
void BM_DecodeAgainstCopy(benchmark::State& state) {
    const QByteArray& bytes = stream().bytes;
    const QString destination = stream().dir.filePath("decoded");
    const QString copied = stream().dir.filePath("copied");
    std::vector<double> decode;
    std::vector<double> copy;
    for (auto _ : state) {
        copy.push_back(millisecondsOf([&] { plainCopy(stream().source, copied); }));
        decode.push_back(millisecondsOf([&] { decodeOnce(bytes, destination); }));
    }
    reportAgainstCopy(state, "decode_ms", decode, copy);
}
BENCHMARK(BM_DecodeAgainstCopy)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

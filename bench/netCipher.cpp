// Bytes per second of the connection cipher once its key is cached, per block size (the send
// connection's file pieces are 128000 bytes).

#include "net/TQencryptionStandard.h"

#include <benchmark/benchmark.h>

namespace pax {
namespace {

const TQencryptionStandard& crypter() {
    static const TQencryptionStandard cached(QStringLiteral("workgroup secret"));
    cached.encryptBlock("derive the key once, outside the timing");
    return cached;
}

void encryptBlocks(benchmark::State& state) {
    const TQencryptionStandard& cipher = crypter();
    const QByteArray plain(state.range(0), 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.encryptForSend(plain));
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(encryptBlocks)->Arg(64)->Arg(4096)->Arg(128000)->Arg(1 << 20);

void decryptBlocks(benchmark::State& state) {
    const TQencryptionStandard& cipher = crypter();
    const QByteArray sealed = cipher.encryptBlock(QByteArray(state.range(0), 'x'));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.decryptBlock(sealed));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(decryptBlocks)->Arg(64)->Arg(4096)->Arg(128000)->Arg(1 << 20);

// The sealing alone, without the framing and its copy.
void encryptBlockOnly(benchmark::State& state) {
    const TQencryptionStandard& cipher = crypter();
    const QByteArray plain(state.range(0), 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.encryptBlock(plain));
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(encryptBlockOnly)->Arg(128000);

} // namespace
} // namespace pax

#pragma once

#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Writes `length` bytes of a repeating pattern to a new file, the source both MacBinary
// benchmarks start from.
inline void writeBenchmarkSource(const QString& path, qint64 length) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, '\0');
    for (qint64 i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(i * 131);
    }
    for (qint64 written = 0; written < length; written += block.size()) {
        file.write(block.left(length - written));
    }
}

// The baseline of both: the file copied to output as an ordinary program copies, through one
// 64 KiB buffer.
inline void plainCopy(const QString& source, const QString& output) {
    constexpr qint64 buffered = 64 * 1024;
    QFile in(source);
    in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QFile out(output);
    out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QByteArray buffer(buffered, '\0');
    qint64 got = 0;
    while ((got = in.read(buffer.data(), buffered)) > 0) {
        out.write(buffer.constData(), got);
    }
}

// Milliseconds that work takes.
template <class Work>
double millisecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The medians of both sets of milliseconds and their ratio, as counters.
inline void reportAgainstCopy(benchmark::State& state, const std::string& name,
                              std::vector<double>& ours, std::vector<double>& copy) {
    std::sort(ours.begin(), ours.end());
    std::sort(copy.begin(), copy.end());
    state.counters[name] = ours[ours.size() / 2];
    state.counters["copy_ms"] = copy[copy.size() / 2];
    state.counters["ratio"] = ours[ours.size() / 2] / copy[copy.size() / 2];
}

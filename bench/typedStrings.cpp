// Throughput of the typed-string codec and of the settings text form of a 1,000-pair table.

#include "core/SerializableStuff.h"
#include "core/aHash.h"
#include "core/hashStuff.h"

#include <benchmark/benchmark.h>

namespace pax {
namespace {

// A note-like text: mostly letters, a line break and a backslash now and then.
QString sampleText(qsizetype length) {
    QString text;
    text.reserve(length);
    // i counts appended pieces, not characters, since a line break adds two. The loop therefore
    // tests the size, and the text can end one character over length when the last piece is a line
    // break. The first break comes at i = 39 and the first backslash at i = 96, so a 24-character
    // sample is all "x".
    for (qsizetype i = 0; text.size() < length; ++i) {
        text += i % 40 == 39 ? QStringLiteral("\r\n") : i % 97 == 96 ? QStringLiteral("\\") : "x";
    }
    return text;
}

// One value of each of five types; the qint32 cast and the decimal point pick the integer and the
// floating-point kind.
QList<Variant> sampleValues() {
    return {sampleText(24), qint32(-123456), true, 1700000000.0, Color{255, 128, 0}};
}

void encodeText(benchmark::State& state) {
    const Variant value = sampleText(state.range(0));
    QString typed;
    for (auto _ : state) {
        SerializableStuff::variantToTypedString(value, typed);
        benchmark::DoNotOptimize(typed);
    }
    // Counts the UTF-16 size of the plain text, two bytes per character: 64 characters give 128
    // bytes per iteration.
    state.SetBytesProcessed(state.iterations() * state.range(0) * qint64(sizeof(QChar)));
}
BENCHMARK(encodeText)->Arg(64)->Arg(4096)->Arg(1 << 20);

void decodeText(benchmark::State& state) {
    QString typed;
    // Encoded once before the loop, so that only decoding is timed.
    SerializableStuff::variantToTypedString(sampleText(state.range(0)), typed);
    Variant value;
    for (auto _ : state) {
        SerializableStuff::typedStringToVariant(typed, value);
        benchmark::DoNotOptimize(value);
    }
    // Based on the encoded length, unlike encodeText, which counts the plain text.
    state.SetBytesProcessed(state.iterations() * typed.size() * qint64(sizeof(QChar)));
}
BENCHMARK(decodeText)->Arg(64)->Arg(4096)->Arg(1 << 20);

// One value of each plain kind per iteration.
void encodeMixed(benchmark::State& state) {
    const QList<Variant> values = sampleValues();
    QString typed;
    for (auto _ : state) {
        for (const Variant& value : values) {
            SerializableStuff::variantToTypedString(value, typed);
            benchmark::DoNotOptimize(typed);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(encodeMixed);

void decodeMixed(benchmark::State& state) {
    QStringList typedStrings;
    for (const Variant& value : sampleValues()) {
        QString typed;
        SerializableStuff::variantToTypedString(value, typed);
        typedStrings.append(typed);
    }
    Variant value;
    for (auto _ : state) {
        for (const QString& typed : typedStrings) {
            SerializableStuff::typedStringToVariant(typed, value);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * typedStrings.size());
}
BENCHMARK(decodeMixed);

aHash settingsTable(int pairs) {
    const QList<Variant> values = sampleValues();
    aHash table;
    for (int i = 0; i < pairs; ++i) {
        // The values repeat in turn under distinct keys, so 1,000 pairs hold 200 of each type.
        table.set(QStringLiteral("setting%1").arg(i), values[i % values.size()]);
    }
    return table;
}

void serializeTable(benchmark::State& state) {
    const aHash table = settingsTable(1000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(hashStuff::serializeHash(table));
    }
    state.SetItemsProcessed(state.iterations() * table.len());
}
BENCHMARK(serializeTable);

void unserializeTable(benchmark::State& state) {
    const QString text = hashStuff::serializeHash(settingsTable(1000));
    for (auto _ : state) {
        // A new table each time, so every pass fills an empty one; making and destroying it is
        // part of the measured time.
        aHash table;
        hashStuff::unserializeHash(table, text);
        benchmark::DoNotOptimize(table.len());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // UTF-8 bytes here, not UTF-16 as in the string benchmarks; the conversion runs after the
    // timed loop.
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(unserializeTable);

} // namespace
} // namespace pax

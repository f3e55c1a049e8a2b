// Building the sound table over a data and a system folder of 1,000 sound files each (WAV and
// Ogg mixed, a few of neither kind), beside plainly listing the same folders and reading each
// file's first 12 bytes, rounds interleaved.

#include "app/soundMoviePlayer.h"
#include "app/sounds.h"
#include "bench/rawBaselines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace pax;

// Satisfies the player argument that the movie player and the table take, without making a sound:
// playFile ignores its file and returns 0.
class silentPlayer : public soundPlayer {
public:
    quint32 playFile(const QString&, qint32) override { return 0; }
    void stop(quint32) override {}
};

void fillFolder(const QString& folder, int files) {
    QDir().mkpath(folder);
    // The length of 16 must be given because the header holds zero bytes; without it the array
    // would end after "RIFF\x24", 5 bytes in.
    const QByteArray wav = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(4000, 'x');
    const QByteArray ogg = QByteArray("OggS", 4) + QByteArray(4000, 'x');
    for (int i = 0; i < files; ++i) {
        // Junk files keep a sound file's extension, so only their content gives them away: file 50
        // is a .wav full of 'j', file 150 an .ogg. Of 1,000 files, 334 are named .ogg and 20 are
        // junk.
        const bool movie = i % 3 == 0, junk = i % 50 == 0;
        QFile file(
            QDir(folder).filePath(QStringLiteral("Sound %1.%2").arg(i).arg(movie ? "ogg" : "wav")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(junk ? QByteArray(4000, 'j') : movie ? ogg : wav);
        }
    }
}

// Returns the sum of the bytes read, 12,000 for 1,000 files of 4,000 bytes or more, so the caller
// has a result that depends on every read.
qsizetype readHeaders(const QString& folder) {
    qsizetype read = 0;
    for (const QFileInfo& item : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(item.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            read += file.read(12).size();
        }
    }
    return read;
}

void BM_BuildTableOf1000Files(benchmark::State& state) {
    QTemporaryDir root;
    const QString data = QDir(root.path()).filePath(QStringLiteral("Data/Sounds"));
    const QString system = QDir(root.path()).filePath(QStringLiteral("stereo"));
    fillFolder(data, 1000);
    fillFolder(system, 1000);
    silentPlayer player;
    soundMoviePlayer movies(player);
    soundTableSetup setup;
    setup.moviePlayer = &movies;
    setup.dataSoundsFolder = data;
    setup.systemSoundsFolder = system;

    std::vector<double> ours, raw;
    qsizetype entries = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Lives until the end of the round, so its destruction falls outside both measured spans.
        // The benchmark's own time covers the whole round, raw pass included; the counters keep
        // the two apart.
        sounds table(player, setup);
        entries = table.count();
        ours.push_back(bench::microsecondsSince(start));

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readHeaders(data) + readHeaders(system));
        raw.push_back(bench::microsecondsSince(start));
    }
    const double oursUs = bench::median(ours), rawUs = bench::median(raw);
    state.counters["ours_us"] = oursUs;
    state.counters["raw_us"] = rawUs;
    state.counters["ratio"] = oursUs / rawUs;
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_BuildTableOf1000Files)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

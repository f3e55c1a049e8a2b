// The logger writing lines into its log file, the file kept near its size limit so that its cuts
// come as often as in a long run, with a field that keeps nothing (the field's part is
// bench_logWindowField). Beside it, in the same rounds, the same bytes appended as an ordinary
// program appends a line: the file opened for appending, written and closed, as the logger does
// for each line; and, for scale, the same bytes written to a file held open.

#include "core/logger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace pax {
namespace {

constexpr int kLinesPerRound = 500;

class SilentSystemLog : public SystemLog {
public:
    void write(const QString&) override {}
};

class NoField : public LogField {
public:
    QString text() const override { return {}; }
    void setText(const QString&) override {}
    void appendText(const QString&) override {}
    qsizetype textLength() const override { return 0; }
};

QString lineText(int i) {
    return QStringLiteral("delivered message %1 to Ann Smith at 127.0.0.2").arg(i);
}

template <class Work>
double secondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LogLineAgainstAPlainAppend(benchmark::State& state) {
    QTemporaryDir folder;
    const QString logPath = QDir(folder.path()).filePath(QStringLiteral("log"));
    const QByteArray plainPath = QFile::encodeName(QDir(folder.path()).filePath("plain"));
    const QByteArray heldPath = QFile::encodeName(QDir(folder.path()).filePath("held"));
    SilentSystemLog systemLog;
    NoField field;
    logger log(&systemLog);
    log.logLevel = 6;
    log.file = logPath;
    const Registration attached = log.attachEditField(&field);
    std::vector<QByteArray> bytes;
    for (int i = 0; i < kLinesPerRound; ++i) {
        bytes.push_back(
            (logger::formatLine(0, QStringLiteral("TQmessenger"), lineText(i)) + '\n').toUtf8());
    }
    double ours = 0, plain = 0, held = 0;
    for (auto _ : state) {
        ours += secondsOf([&] {
            for (int i = 0; i < kLinesPerRound; ++i) {
                log.log(4, QStringLiteral("TQmessenger"), lineText(i));
            }
        });
        plain += secondsOf([&] {
            for (const QByteArray& line : bytes) {
                const int fd = ::open(plainPath.constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
                (void)!::write(fd, line.constData(), size_t(line.size()));
                ::close(fd);
            }
        });
        held += secondsOf([&] {
            const int fd = ::open(heldPath.constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
            for (const QByteArray& line : bytes) {
                (void)!::write(fd, line.constData(), size_t(line.size()));
            }
            ::close(fd);
        });
        // The baselines' files stay as small as the log, so no file grows without end.
        (void)!::truncate(plainPath.constData(), 0);
        (void)!::truncate(heldPath.constData(), 0);
    }
    const double lines = double(state.iterations()) * kLinesPerRound;
    state.counters["log_line_us"] = ours / lines * 1e6;
    state.counters["plain_append_us"] = plain / lines * 1e6;
    state.counters["held_open_write_us"] = held / lines * 1e6;
    state.counters["ratio_to_plain_append"] = ours / plain;
    state.counters["log_file_bytes"] = double(QFile(logPath).size());
}

BENCHMARK(BM_LogLineAgainstAPlainAppend)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace pax

// The logger writing lines into the log window's real field, held at its size limit, and into
// the log file: lines per second, the field's part and the file's part measured apart, beside the
// same lines appended to a plain file. A field seen only through its whole text (as a field
// without its own length and front trim is) is measured too, for what trimming in place saves.

#include "bench/widgetBench.h"
#include "core/logger.h"
#include "storage/preferences.h"
#include "ui/main/WindowLog.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace pax {
namespace {

constexpr int kLines = 2000;

class SilentSystemLog : public SystemLog {
public:
    void write(const QString&) override {}
};

// A field that keeps its text and nothing else: what the file part costs without a window.
class bareField : public LogField {
public:
    QString text() const override { return m_text; }
    void setText(const QString& text) override { m_text = text; }
    void appendText(const QString& text) override { m_text += text; }

private:
    QString m_text;
};

// The window's field seen only through its whole text.
class wholeTextField : public LogField {
public:
    explicit wholeTextField(LogField& inner) : m_inner(inner) {}
    QString text() const override { return m_inner.text(); }
    void setText(const QString& text) override { m_inner.setText(text); }
    void appendText(const QString& text) override { m_inner.appendText(text); }

private:
    LogField& m_inner;
};

QString lineText(int i) {
    return QStringLiteral("delivered message %1 to Ann Smith at 127.0.0.2").arg(i);
}

using bench::secondsFor;

// Logs kLines lines into field (filled to the limit first) and, with a path, into the file.
double logLines(LogField& field, const QString& path) {
    SilentSystemLog systemLog;
    logger log(&systemLog);
    log.logLevel = 6;
    log.file = path;
    field.setText(QString(logger::fieldLimit, u'x'));
    const Registration attached = log.attachEditField(&field);
    return secondsFor([&] {
        for (int i = 0; i < kLines; ++i) {
            log.log(4, QStringLiteral("TQmessenger"), lineText(i));
        }
    });
}

double plainFileAppends(const QString& path) {
    return secondsFor([&] {
        QFile file(path);
        if (!file.open(QIODevice::Append)) {
            return;
        }
        for (int i = 0; i < kLines; ++i) {
            file.write((logger::formatLine(0, QStringLiteral("TQmessenger"), lineText(i)) + '\n')
                           .toUtf8());
            file.flush();
        }
    });
}

void BM_LoggerIntoLogWindow(benchmark::State& state) {
    bench::offscreenApplication("bench_logWindowField");
    QTemporaryDir folder;
    auto states = std::make_shared<preferences>(folder.path(), nullptr, QStringLiteral("states"),
                                                QStringLiteral("prefs"), QString());
    WindowLog::services context;
    context.winStates = states;
    WindowLog window(std::move(context));
    window.show();
    const QString logPath = QDir(folder.path()).filePath(QStringLiteral("log"));
    double both = 0, fieldOnly = 0, fileOnly = 0, wholeText = 0, plain = 0;
    for (auto _ : state) {
        QFile::remove(logPath);
        both += logLines(window.logField(), logPath);
        fieldOnly += logLines(window.logField(), QString());
        bareField bare;
        QFile::remove(logPath);
        fileOnly += logLines(bare, logPath);
        wholeTextField whole(window.logField());
        wholeText += logLines(whole, QString());
        QFile::remove(logPath);
        plain += plainFileAppends(logPath);
    }
    const double rounds = double(state.iterations());
    const auto perLine = [&](double seconds) { return seconds / rounds / kLines * 1e6; };
    state.counters["lines_per_s"] = rounds * kLines / both;
    state.counters["field_us"] = perLine(fieldOnly);
    state.counters["file_us"] = perLine(fileOnly);
    state.counters["whole_text_field_us"] = perLine(wholeText);
    state.counters["plain_file_us"] = perLine(plain);
    state.counters["ratio_to_plain"] = both / plain;
}

BENCHMARK(BM_LoggerIntoLogWindow)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pax

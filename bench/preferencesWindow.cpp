// The Preferences window over a directory of 1,000 users, each with a stored notification
// record: building it (the Open steps fill the person pop-up and load every record), then
// Factory Defaults on Behaviors and OK (1,000 records pending, applied with one save). Beside
// them: a bare pop-up filled with the same sorted names, and one save of the same settings text
// written straight to a file.

#include "bench/widgetBench.h"
#include "bench/workgroup.h"
#include "core/hashStuff.h"
#include "settings/notifyParams.h"
#include "tests/prefs/FakePrefsContext.h"
#include "ui/prefs/WindowPrefs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace pax {
namespace {

constexpr int kUsers = 1000;

using bench::secondsFor;

void fillBarePopup(const TQdestinationList& directory) {
    QComboBox popup;
    QStringList names;
    directory.getSortedDestinationList(names, false, false);
    popup.addItems(names);
}

void saveStraight(const hash& settings, const QString& path) {
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(hashStuff::serializeHash(settings).toUtf8());
    file.commit();
}

void BM_PreferencesWith1000Users(benchmark::State& state) {
    bench::offscreenApplication("bench_preferencesWindow");
    bench::Workgroup group(kUsers);
    QTemporaryDir folder;
    ManualTimers timers;
    testing::FakePrefsContext context(folder.path());
    context.users = group.directory.get();
    context.manual = &timers;
    for (int i = 0; i < kUsers; ++i) {
        context.settings->set_(
            WindowPrefs::notifyKeyPrefix + bench::userName(i),
            std::make_shared<notifyParams>(false, true, false, true, QStringLiteral("Glass"), 60));
    }
    context.settings->save();
    const QString straight = QDir(folder.path()).filePath(QStringLiteral("straight"));
    double open = 0, factoryAndOk = 0, barePopup = 0, bareSave = 0;
    int saves = 0;
    for (auto _ : state) {
        WindowPrefs* window = nullptr;
        open += secondsFor([&] { window = new WindowPrefs(context); });
        context.settings->saves = 0;
        factoryAndOk += secondsFor([&] {
            window->factoryButton()->click();
            window->okButton()->click();
        });
        saves += context.settings->saves;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        barePopup += secondsFor([&] { fillBarePopup(*group.directory); });
        bareSave += secondsFor([&] { saveStraight(*context.settings, straight); });
    }
    const double rounds = double(state.iterations());
    state.counters["open_us"] = open / rounds * 1e6;
    state.counters["bare_popup_us"] = barePopup / rounds * 1e6;
    state.counters["open_ratio"] = open / barePopup;
    state.counters["factory_ok_us"] = factoryAndOk / rounds * 1e6;
    state.counters["bare_save_us"] = bareSave / rounds * 1e6;
    state.counters["factory_ok_ratio"] = factoryAndOk / bareSave;
    state.counters["saves_per_ok"] = saves / rounds;
}

BENCHMARK(BM_PreferencesWith1000Users)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pax

// The main window's sendStatus for one user of 1,000: the time from the call until that user's
// row shows the new status (the store with its one save and the row written again), beside the
// full fill of the roster list controller over the same directory, in the same run. No
// messenger: the send itself is handed to the engine and measured by bench_rosterStatusFanOut.

#include "bench/widgetBench.h"
#include "bench/workgroup.h"
#include "controls/destsListBox.h"
#include "storage/preferences.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeScreens.h"
#include "ui/main/HVdestsListBoxHandler.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowMainContext.h"

#include <QAbstractItemView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace pax {
namespace {

using bench::secondsFor;
constexpr int kUsers = 1000;

class benchContext : public windowMainContext {
public:
    QString myname() const override { return QStringLiteral("Oli"); }
    const Clock& clock() const override { return time; }
    PXTmessenger* rosterMessenger() const override { return nullptr; }
    void statusSetMenusChecked() override {}
    FakeClock time;
};

// Whether a row of the list holds both texts in its cells.
bool rowShows(const QAbstractItemModel& model, const QString& name, const QString& status) {
    for (int r = 0; r < model.rowCount(); ++r) {
        bool hasName = false, hasStatus = false;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QString cell = model.index(r, c).data().toString();
            hasName = hasName || cell == name;
            hasStatus = hasStatus || cell == status;
        }
        if (hasName) {
            return hasStatus;
        }
    }
    return false;
}

void BM_SendStatusBesideFullFill(benchmark::State& state) {
    bench::offscreenApplication("bench_statusUpdate");
    bench::Workgroup group(kUsers);
    TQdestinationList& directory = *group.directory;
    QTemporaryDir states;
    benchContext context;
    context.time.setUtcSeconds(1800000000);
    windowMain window(std::make_shared<preferences>(states.path(), nullptr,
                                                    QStringLiteral("states"),
                                                    QStringLiteral("prefs"), QString()),
                      &directory,
                      std::make_shared<FakeScreens>(
                          FakeScreens{{QRect(0, 0, 1024, 768), QRect(0, 22, 1024, 746)}}));
    window.setContext(&context);
    // Found by its name, whatever list class the window uses.
    const auto* users = window.findChild<QAbstractItemView*>(QStringLiteral("users"));
    const QString who = bench::userName(kUsers / 2);
    double send = 0, fill = 0;
    qint64 shown = 0;
    int round = 0;
    for (auto _ : state) {
        const QString status = QStringLiteral("Out %1").arg(++round);
        context.time.advanceSeconds(1);
        send += secondsFor([&] {
            window.sendStatus(who, status, QStringLiteral("back at four"), true);
            shown += users && rowShows(*users->model(), who, status) ? 1 : 0;
        });
        destsListBox list;
        list.resize(400, 300);
        std::unique_ptr<HVdestsListBoxHandler> roster;
        fill += secondsFor([&] {
            roster = TQdestsListBoxHandler::make<HVdestsListBoxHandler>(list, directory, nullptr,
                                                                        true, false);
        });
    }
    const double rounds = double(state.iterations());
    state.counters["send_status_us"] = send / rounds * 1e6;
    state.counters["full_fill_us"] = fill / rounds * 1e6;
    state.counters["send_to_fill_ratio"] = send / fill;
    // 1 when the window's list has a status column and the row showed the change at once.
    state.counters["row_showed_status"] = double(shown) / rounds;
}

BENCHMARK(BM_SendStatusBesideFullFill)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace pax

// The roster controller over a directory of 1,000 users: filling an empty list, then one user's
// status change as a peer's update makes it (changeData, which has that user's row rewritten)
// and one availability change, beside filling a bare table with the same 1,000 rows. A change must
// not rebuild the list: the rows a refill rewrites are counted.

#include "bench/widgetBench.h"
#include "bench/workgroup.h"
#include "controls/destsListBox.h"
#include "ui/main/HVdestsListBoxHandler.h"

#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <chrono>

namespace pax {
namespace {

constexpr int kUsers = 1000;

using bench::secondsFor;

// Builds and destroys its table inside the call, so the caller's timing covers both, along with
// the sorted name query and a directory look-up per name. A row is inserted before its items are
// set because setItem needs an existing row; the table then owns the items.
void fillBareTable(TQdestinationList& directory) {
    QTableWidget table(0, 4);
    QStringList names;
    directory.getSortedDestinationList(names, false, false);
    for (const QString& name : names) {
        const auto entry = directory.destination(name);
        const int row = table.rowCount();
        table.insertRow(row);
        table.setItem(row, 0, new QTableWidgetItem(entry->getData(QStringLiteral("+t"))));
        table.setItem(row, 1, new QTableWidgetItem(name));
        table.setItem(row, 2, new QTableWidgetItem(entry->getData(QStringLiteral("+n"))));
        table.setItem(row, 3, new QTableWidgetItem(entry->getData(QStringLiteral("+d"))));
    }
}

void BM_RosterRefillAndChanges(benchmark::State& state) {
    bench::offscreenApplication("bench_rosterRefill");
    bench::Workgroup group(kUsers);
    TQdestinationList& directory = *group.directory;
    double fill = 0, status = 0, availability = 0, bare = 0;
    qint64 rewritten = 0;
    int round = 0;
    for (auto _ : state) {
        // A new list each round makes every fill start from empty. It is declared before the
        // roster controller, which refers to it and so must be destroyed first.
        destsListBox list;
        list.resize(400, 300);
        std::unique_ptr<HVdestsListBoxHandler> roster;
        fill += secondsFor([&] {
            roster = TQdestsListBoxHandler::make<HVdestsListBoxHandler>(list, directory, nullptr,
                                                                        true, false);
        });
        int changedCells = 0;
        // Connected only after the fill, so the fill's own writes stay out of the count. Each
        // signal adds one, whatever range it covers.
        const auto counting = QObject::connect(list.model(), &QAbstractItemModel::dataChanged,
                                               [&] { ++changedCells; });
        const QString who = bench::userName(kUsers / 2);
        // The directory outlives the rounds, so text and date must differ each time to remain a
        // change: round 1 writes "Out 1" at 1700000001, round 2 "Out 2" at 1700000002.
        ++round;
        status += secondsFor([&] {
            directory.changeData(who, QStringLiteral("+t"), QStringLiteral("Out %1").arg(round),
                                 QString::number(1700000000 + round));
        });
        availability += secondsFor([&] { directory.setUnavailable(who); });
        // The lambda holds a reference to this round's changedCells, so it is cut off before that
        // variable goes, and before the reset below can add to the count.
        QObject::disconnect(counting);
        rewritten += changedCells;
        // Makes the user available again, untimed, so that the next round's setUnavailable has
        // something to change.
        directory.addTCPIP(who, QStringLiteral("127.0.1.1"), true, QString(),
                           QStringLiteral("2.0.1"), QString(), true);
        bare += secondsFor([&] { fillBareTable(directory); });
    }
    const double rounds = double(state.iterations());
    state.counters["fill_us"] = fill / rounds * 1e6;
    state.counters["status_change_us"] = status / rounds * 1e6;
    state.counters["availability_us"] = availability / rounds * 1e6;
    state.counters["bare_fill_us"] = bare / rounds * 1e6;
    // Both sums cover the same rounds, so the round count cancels out.
    state.counters["fill_ratio"] = fill / bare;
    state.counters["cells_rewritten_per_round"] = double(rewritten) / rounds;
}

// The reported time spans the whole loop body, bare fill and reset included; the separate costs
// are in the counters, averaged over the 5 rounds.
BENCHMARK(BM_RosterRefillAndChanges)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pax

// Receipt of one status change by a roster node (its real node, listening side and roster
// messenger) whose directory holds 1,000 or 10,000 users, without and with the roster list on
// the offscreen platform behind it. The change is what a real node (Oli) sends, caught once per
// round and sent by a process of its own, so the receiver is measured alone: the reply latency
// the sender sees, the receiver's CPU until it is idle again, and the directory's save of one
// changed user on its own with its sync (save_us), and right after a refresh of the whole table
// (save_after_refresh_us). The baseline, in the same rounds: a plain poll server receiving the
// same bytes from the same sender process and answering "+".

#include "bench/rawBaselines.h"
#include "bench/rosterReceiver.h"
#include "bench/senderProcesses.h"
#include "bench/statusCapture.h"
#include "bench/widgetBench.h"
#include "storage/groupCommit.h"

#include <QDeadlineTimer>
#include <QDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;

bench::senderProcesses g_sender(1, 60); // forked before main

const QString kOli = QStringLiteral("Oli");
const char* const kCaptureAddress = "127.0.0.9";
const char* const kOliAddress = "127.1.0.1"; // his address in the receivers' directories

double cpuMicroseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Bob knowing Oli and users others, with or without the roster list, and his figures.
struct Receiver : bench::rosterReceiver {
    Receiver(int host, quint16 port, const QString& folder, int users, bool withList)
        : rosterReceiver(host, port, folder, names(users), withList), users(users),
          withList(withList) {}

    static QStringList names(int users) {
        QStringList names{kOli};
        for (int i = 0; i < users; ++i) {
            names.append(QStringLiteral("User %1").arg(i));
        }
        return names;
    }

    QString name() const {
        return QStringLiteral("%1%2").arg(users / 1000).arg(withList ? "k_list" : "k");
    }
    bool shows(const QString& status) const {
        return node.roster(kOli, rosterKeys::status) == status;
    }

    int users;
    bool withList;
    std::vector<double> reply, cpu, save, saveAfterRefresh;
};

// Runs the event loop until the sender reported and the receiver shows the status, then until
// nothing is left to do; the sender's result, or none after the deadline.
std::optional<bench::senderProcesses::Result> receive(Receiver& receiver, const QString& status) {
    std::optional<bench::senderProcesses::Result> result;
    const QDeadlineTimer deadline(60000);
    while ((!result || !receiver.shows(status)) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!result) {
            result = g_sender.take();
        }
    }
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return receiver.shows(status) ? result : std::nullopt;
}

// The directory's save of one user changed on his own, as a receipt makes it; after a refresh
// of the whole table, with the roster list the save also looks at every row the refill read.
double timeOneSave(Receiver& receiver, int round, bool afterRefresh) {
    TQdestinationList& directory = *receiver.node.node->destinationList();
    const QString name = QStringLiteral("User %1").arg((round * 7919) % receiver.users);
    directory.changeDataNoRefreshSave(name, rosterKeys::notes,
                                      QStringLiteral("note %1 %2").arg(round).arg(afterRefresh),
                                      QString());
    if (afterRefresh) {
        directory.refreshStatusClients(QString());
    }
    // The save appends; its sync comes with the commit at the end of the turn, timed with it.
    const auto start = std::chrono::steady_clock::now();
    directory.save();
    receiver.node.node->commit().commit();
    return microsecondsSince(start);
}

void BM_ReceiptOfOneStatusChange(benchmark::State& state) {
    bench::offscreenApplication("bench_rosterReceipt");
    testing::RosterNodesOnLoopback group;
    bench::statusSource oli(group, kOli, 1, kCaptureAddress);
    bench::rawReceiver raw("127.0.0.10");
    std::vector<std::unique_ptr<Receiver>> receivers;
    int host = 2;
    for (const int users : {1000, 10000}) {
        for (const bool withList : {false, true}) {
            receivers.push_back(std::make_unique<Receiver>(
                host, group.port, QDir(group.folder.path()).filePath(QString::number(host)), users,
                withList));
            ++host;
        }
    }
    if (!oli.ready() || !raw.ready()) {
        state.SkipWithError("could not listen");
        return;
    }
    const bench::senderWakeups wakeups(g_sender);
    std::vector<double> rawTimes;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString status = QStringLiteral("Out %1").arg(round);
        const QByteArray bytes = oli.change(status, QStringLiteral("at the dentist"));
        if (bytes.isEmpty()) {
            state.SkipWithError("the sender's status change was not caught");
            break;
        }
        for (size_t i = 0; i < receivers.size(); ++i) {
            Receiver& receiver = *receivers[(i + size_t(round)) % receivers.size()];
            const double cpuBefore = cpuMicroseconds();
            g_sender.send(0, kOliAddress, receiver.address.constData(), group.port, bytes);
            const auto result = receive(receiver, status);
            if (!result || !result->accepted) {
                state.SkipWithError("a receipt failed");
                return;
            }
            receiver.cpu.push_back(cpuMicroseconds() - cpuBefore);
            receiver.reply.push_back(result->microseconds);
            receiver.save.push_back(timeOneSave(receiver, round, false));
            receiver.saveAfterRefresh.push_back(timeOneSave(receiver, round, true));
        }
        std::vector<bench::senderProcesses::Result> served;
        g_sender.send(0, kOliAddress, "127.0.0.10", raw.port(), bytes);
        if (!raw.serve(g_sender, 1, served) || !served.front().accepted) {
            state.SkipWithError("the raw exchange failed");
            break;
        }
        rawTimes.push_back(served.front().microseconds);
    }
    const double rawMedian = median(rawTimes);
    state.counters["raw_us"] = rawMedian;
    std::map<QString, std::array<double, 3>> medians;
    for (const auto& receiver : receivers) {
        const std::array<double, 3> figures{median(receiver->reply), median(receiver->cpu),
                                            median(receiver->save)};
        medians[receiver->name()] = figures;
        const std::string name = receiver->name().toStdString();
        state.counters["reply_us_" + name] = figures[0];
        state.counters["cpu_us_" + name] = figures[1];
        state.counters["save_us_" + name] = figures[2];
        state.counters["save_after_refresh_us_" + name] = median(receiver->saveAfterRefresh);
    }
    const auto ratio = [&](const char* large, const char* small, int figure) {
        const double below = medians[QString::fromLatin1(small)][size_t(figure)];
        return below > 0 ? medians[QString::fromLatin1(large)][size_t(figure)] / below : 0;
    };
    state.counters["reply_10k_over_1k"] = ratio("10k", "1k", 0);
    state.counters["cpu_10k_over_1k"] = ratio("10k", "1k", 1);
    state.counters["save_10k_over_1k"] = ratio("10k", "1k", 2);
    state.counters["reply_10k_over_1k_list"] = ratio("10k_list", "1k_list", 0);
    state.counters["cpu_10k_over_1k_list"] = ratio("10k_list", "1k_list", 1);
    state.counters["reply_1k_over_raw"] = rawMedian > 0 ? medians["1k"][0] / rawMedian : 0;
}

BENCHMARK(BM_ReceiptOfOneStatusChange)
    ->Iterations(15)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pax

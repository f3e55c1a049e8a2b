// 100 peers, each a process of its own, sending one status change each at once to a roster
// node (its real node, listening side and roster messenger) that knows 10,000 users, without
// and with the roster list on the offscreen platform behind it. The changes are what a real node
// sends (caught from P00 and given each peer's name), and every sender gives up after 15 s, as
// a program's sender does. Reported: the changes per second until the last reply, and how many
// were answered "+". The baseline, in the same rounds: a plain poll server receiving the same
// 100 messages from the same processes and answering "+".

#include "bench/rawBaselines.h"
#include "bench/rosterReceiver.h"
#include "bench/senderProcesses.h"
#include "bench/statusCapture.h"
#include "bench/widgetBench.h"

#include <QDeadlineTimer>
#include <QDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;

constexpr int kPeers = 100;
constexpr int kUsers = 10000;
bench::senderProcesses g_senders(kPeers, 15); // forked before main

const char* const kCaptureAddress = "127.0.0.9";

QString peerName(int i) {
    return QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Bob knowing 10,000 users, the 100 peers among them, with or without the roster list, and his
// figures.
struct Receiver : bench::rosterReceiver {
    Receiver(int host, quint16 port, const QString& folder, bool withList)
        : rosterReceiver(host, port, folder, names(), withList) {}

    static QStringList names() {
        QStringList names;
        for (int i = 0; i < kUsers; ++i) {
            names.append(i < kPeers ? peerName(i) : QStringLiteral("User %1").arg(i));
        }
        return names;
    }

    std::vector<double> burst;
    qint64 replied = 0, sent = 0;
};

// Sends each peer's change at once; the microseconds until the last result, counting the "+".
double burstInto(Receiver& receiver, quint16 port, const QByteArray& fromP00) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPeers; ++i) {
        QByteArray bytes = fromP00;
        bytes.replace("P00", peerName(i).toLatin1());
        g_senders.send(i, bench::userAddress(i).toLatin1().constData(),
                       receiver.address.constData(), port, bytes);
    }
    int results = 0;
    const QDeadlineTimer deadline(60000);
    while (results < kPeers && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        while (const auto result = g_senders.take()) {
            ++results;
            receiver.replied += result->accepted;
        }
    }
    receiver.sent += kPeers;
    return microsecondsSince(start);
}

void BM_HundredPeersAtOnce(benchmark::State& state) {
    bench::offscreenApplication("bench_statusBurst");
    testing::RosterNodesOnLoopback group;
    bench::statusSource first(group, peerName(0), 1, kCaptureAddress);
    bench::rawReceiver raw("127.0.0.10");
    Receiver plain(2, group.port, QDir(group.folder.path()).filePath("plain"), false);
    Receiver listed(3, group.port, QDir(group.folder.path()).filePath("listed"), true);
    if (!first.ready() || !raw.ready()) {
        state.SkipWithError("could not listen");
        return;
    }
    const bench::senderWakeups wakeups(g_senders);
    std::vector<double> rawTimes;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QByteArray bytes =
            first.change(QStringLiteral("Out %1").arg(round), QStringLiteral("lunch"));
        if (bytes.isEmpty()) {
            state.SkipWithError("the sender's status change was not caught");
            break;
        }
        for (Receiver* receiver : {&plain, &listed}) {
            receiver->burst.push_back(burstInto(*receiver, group.port, bytes));
        }
        std::vector<bench::senderProcesses::Result> served;
        const auto rawStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kPeers; ++i) {
            g_senders.send(i, bench::userAddress(i).toLatin1().constData(), "127.0.0.10",
                           raw.port(), bytes);
        }
        if (!raw.serve(g_senders, kPeers, served)) {
            state.SkipWithError("the raw exchanges did not end");
            break;
        }
        rawTimes.push_back(microsecondsSince(rawStart));
    }
    const double rawMedian = median(rawTimes);
    state.counters["raw_msgs_per_s"] = bench::perSecond(kPeers, rawMedian);
    for (auto [receiver, name] : {std::pair{&plain, "10k"}, std::pair{&listed, "10k_list"}}) {
        const double ours = median(receiver->burst);
        state.counters[std::string("msgs_per_s_") + name] = bench::perSecond(kPeers, ours);
        state.counters[std::string("replied_") + name] =
            receiver->sent > 0 ? double(receiver->replied) / double(receiver->sent) : 0;
        state.counters[std::string("ratio_to_raw_") + name] = rawMedian > 0 ? ours / rawMedian : 0;
    }
}

BENCHMARK(BM_HundredPeersAtOnce)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pax

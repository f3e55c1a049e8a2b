// The roster as the whole program runs it (its real start-up on the offscreen platform: node,
// listening side, roster messenger, main window and its roster list) with 100, 1,000 or 10,000
// users in its directory, each figure beside its baseline in the same run:
// - receiptAt/1000, /10000: one status change of a known peer, replayed from a thread of raw
//   sockets (the bytes a real roster node sends, captured beforehand): the reply latency the
//   sender sees and the program's CPU (its event loop's thread) until the row shows the change.
//   The ratio of the two sizes is the goal (≤ 1.3×).
// - ownChangeAt/100, /10000: the local user's status set from the Status menu until the first of
//   four available peers (raw listeners in a thread of their own) has the whole message.
// - memoryPerUser/10000: the heap taken by the program per user of the directory (10,000 less
//   100, over 9,900) after its start-up, three seconds into its first scan pass, and once the
//   pass is stopped and its first name-list push reached the peers (the list's text is kept from
//   then on), beside a bare QTableWidget of the same 10,000 rows of four texts.
// - idleAt/100, /10000: the program's CPU over 10 s of its first scan pass, then, the pass
//   stopped, over 20 s of doing nothing with four peers available; the CPU of its first periodic
//   name-list push (within a minute of the start) and of a later one after one user's change,
//   beside the CPU of writing the same push's bytes to the same peers through raw sockets. Idle:
//   the quiet loop plus the later push spread over the push's mean interval of 8.5 min.

#include "bench/benchProgram.h"
#include "bench/rawBaselines.h"
#include "bench/widgetBench.h"
#include "bench/workgroup.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnetworkScanner.h"
#include "node/TQnode.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "tests/net/LoopbackNode.h"
#include "tests/roster/RosterNodesOnLoopback.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/windowMain.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pax {
namespace {

using bench::median;
using Clock = std::chrono::steady_clock;

constexpr int kPeers = 4; // available, at 127.0.0.3 to .6
const QString kOli = QStringLiteral("Oli");
const char* const kSourceAddress = "127.0.0.20";  // the node whose bytes are replayed
const char* const kCaptureAddress = "127.0.0.21"; // Oli as that node knows him

QString peerName(int i) {
    return QStringLiteral("Peer %1").arg(i);
}
QByteArray peerAddress(int i) {
    return QStringLiteral("127.0.0.%1").arg(3 + i).toLatin1();
}

double threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}
double processCpuMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}
qint64 heapInUse() {
    return qint64(mallinfo2().uordblks);
}

int listenOn(const char* address, quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, address, &at.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Peers standing in for users, in a thread of their own: each message is read to its end line
// and answered "+", a ping with the peer's hello (names[i] for the i-th address). They note when
// the first message holding the awaited marker came, and keep the bytes of the last that held it.
class rawPeers {
public:
    rawPeers(const std::vector<QByteArray>& addresses, quint16 port,
             const QStringList& names = {}) {
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            m_listeners.push_back(listenOn(addresses[i].constData(), port));
            m_hellos.push_back("+\r\n" + names.value(qsizetype(i)).toUtf8() +
                               "\r\nlinux\r\n2.0.1\r\n\r\n.\r\n");
        }
        m_thread = std::thread([this] { run(); });
    }
    ~rawPeers() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_listeners) {
            ::close(fd);
        }
    }
    rawPeers(const rawPeers&) = delete;
    rawPeers& operator=(const rawPeers&) = delete;

    bool ready() const {
        return std::none_of(m_listeners.begin(), m_listeners.end(), [](int fd) { return fd < 0; });
    }
    void await(const QByteArray& marker) {
        const std::lock_guard lock(m_mutex);
        m_marker = marker;
        m_first.reset();
        m_caught.clear();
    }
    // The CPU the peers' thread took so far: not the program's.
    double cpuMicroseconds() {
        clockid_t clock{};
        timespec used{};
        if (pthread_getcpuclockid(m_thread.native_handle(), &clock) != 0 ||
            clock_gettime(clock, &used) != 0) {
            return 0;
        }
        return double(used.tv_sec) * 1e6 + double(used.tv_nsec) / 1e3;
    }
    std::optional<Clock::time_point> first() const {
        const std::lock_guard lock(m_mutex);
        return m_first;
    }
    QByteArray caught() const {
        const std::lock_guard lock(m_mutex);
        return m_caught;
    }

private:
    struct Open {
        int fd;
        std::size_t listener;
        QByteArray received;
    };

    void run() {
        std::vector<Open> open;
        while (!m_stop) {
            std::vector<pollfd> polled;
            for (int fd : m_listeners) {
                polled.push_back({fd, POLLIN, 0});
            }
            for (const Open& connection : open) {
                polled.push_back({connection.fd, POLLIN, 0});
            }
            ::poll(polled.data(), polled.size(), 200);
            for (std::size_t i = 0; i < m_listeners.size(); ++i) {
                // Only where a connection waits: a refused accept costs the kernel a socket
                // made and dropped, which would count as the program's idle CPU.
                if ((polled[i].revents & POLLIN) == 0) {
                    continue;
                }
                int accepted = 0;
                while ((accepted = ::accept4(m_listeners[i], nullptr, nullptr,
                                             SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                    open.push_back({accepted, i, {}});
                }
            }
            std::erase_if(open, [this](Open& connection) { return step(connection); });
        }
        for (const Open& connection : open) {
            ::close(connection.fd);
        }
    }
    // True once the connection is done with.
    bool step(Open& connection) {
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(connection.fd, buffer, sizeof buffer)) > 0) {
            connection.received.append(buffer, n);
        }
        if (connection.received.endsWith("\r\n.\r\n")) {
            const QByteArray reply = connection.received.contains("\r\ntype\r\nping\r\n")
                                         ? m_hellos[connection.listener]
                                         : QByteArray("+\r\n.\r\n");
            (void)!::write(connection.fd, reply.constData(), size_t(reply.size()));
            const std::lock_guard lock(m_mutex);
            if (!m_marker.isEmpty() && connection.received.contains(m_marker)) {
                if (!m_first) {
                    m_first = Clock::now();
                }
                m_caught = connection.received;
            }
        } else if (n != 0 && !(n < 0 && errno != EAGAIN)) {
            return false;
        }
        ::close(connection.fd);
        return true;
    }

    std::vector<int> m_listeners;
    std::vector<QByteArray> m_hellos;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_marker;
    std::optional<Clock::time_point> m_first;
    QByteArray m_caught;
    std::thread m_thread;
};

// Sends bytes from a source address to the program in a thread of its own and reads the reply
// to its end; done() once the reply is whole (or the connection failed), latency until then.
class rawSender {
public:
    rawSender(const QByteArray& bytes, const char* from, const char* to, quint16 port) {
        m_thread = std::thread([this, bytes, from, to, port] {
            const auto start = Clock::now();
            m_ok = exchange(bytes, from, to, port);
            m_latency = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            m_done = true;
        });
    }
    ~rawSender() { m_thread.join(); }
    rawSender(const rawSender&) = delete;
    rawSender& operator=(const rawSender&) = delete;

    bool done() const { return m_done; }
    bool ok() const { return m_ok; }
    double latency() const { return m_latency; }

private:
    static bool exchange(const QByteArray& bytes, const char* from, const char* toAddress,
                         quint16 port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, toAddress, &to.sin_addr);
        bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                  ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                  ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        QByteArray reply;
        char buffer[256];
        ssize_t n = 0;
        while (ok && !reply.endsWith("\r\n.\r\n") && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
            reply.append(buffer, n);
        }
        ::close(fd);
        return ok && reply.startsWith('+');
    }

    std::atomic<bool> m_done{false};
    bool m_ok = false;
    double m_latency = 0;
    std::thread m_thread;
};

// Turns the event loop until done() holds or the deadline passes.
template <class Done>
bool turnUntil(Done&& done, int deadlineMs = 60000) {
    const QDeadlineTimer deadline(deadlineMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return done();
}

// Oli's program, its directory holding users (unavailable, never reached) and the kPeers
// available peers, all with roster data.
class Program {
public:
    Program(quint16 port, int users)
        : m_program(port, [users](TQdestinationList& directory) { know(directory, users); }),
          program(m_program.program) {}

    QString statusOf(const QString& name) const {
        const auto entry = program->node()->destinationList()->destination(name);
        return entry ? entry->getData(rosterKeys::status) : QString();
    }
    // Whether the roster list shows status in the row of name.
    bool rowShows(const QString& name, const QString& status) const {
        const QTableWidget& list = *program->theMainWin()->users();
        const auto found = list.findItems(name, Qt::MatchExactly);
        for (const QTableWidgetItem* item : found) {
            if (item->column() == windowMain::kColumnName) {
                const QTableWidgetItem* cell = list.item(item->row(), windowMain::kColumnStatus);
                return cell && cell->text() == status;
            }
        }
        return false;
    }
    // Whether the program has nothing left to send.
    bool idle() const { return program->node()->sendQ()->isEmpty(); }
    bool scanning() const { return program->messenger()->scanner() != nullptr; }
    // A user's status changed as a peer's update changes it.
    void changeStatus(const QString& name, const QString& status) {
        program->node()->destinationList()->changeData(name, rosterKeys::status, status,
                                                       QStringLiteral("1700000001"));
    }

private:
    static void know(TQdestinationList& directory, int users) {
        const auto add = [&](const QString& name, const QString& address, bool available) {
            directory.addTCPIP(name, address, available, QString(), QStringLiteral("2.0.1"),
                               QString(), true);
            directory.changeDataNoRefreshSave(name, rosterKeys::status, QStringLiteral("In"),
                                              QStringLiteral("1700000000"));
            directory.changeDataNoRefreshSave(name, rosterKeys::notes,
                                              QStringLiteral("back at three"), QString());
        };
        for (int i = 0; i < kPeers; ++i) {
            add(peerName(i), QString::fromLatin1(peerAddress(i)), true);
        }
        for (int i = kPeers; i < users; ++i) {
            add(bench::userName(i), QStringLiteral("127.1.%1.%2").arg(i / 250).arg(i % 250 + 1),
                false);
        }
    }

    bench::benchProgram m_program;

public:
    std::unique_ptr<app>& program;
};

std::vector<QByteArray> peerAddresses() {
    std::vector<QByteArray> addresses;
    for (int i = 0; i < kPeers; ++i) {
        addresses.push_back(peerAddress(i));
    }
    return addresses;
}
QStringList peerNames() {
    QStringList names;
    for (int i = 0; i < kPeers; ++i) {
        names.append(peerName(i));
    }
    return names;
}

// Peer 0's real roster node at kSourceAddress, knowing Oli at kCaptureAddress where a raw peer
// catches what it sends: each change yields the bytes Peer 0's program sends Oli.
class statusSource {
public:
    explicit statusSource(quint16 port)
        : m_capture({QByteArray(kCaptureAddress)}, port, {kOli}),
          m_node(peerName(0), 20, port, QDir(m_folder.path()).filePath(QStringLiteral("p0"))) {
        // The changes' dates follow the program's clock: one ahead of it by more than a moment
        // is taken as now plus that moment, and the next change of the same second not at all.
        m_node.context.fakeClock.setUtcSeconds(QDateTime::currentSecsSinceEpoch());
        m_node.node->destinationList()->addTCPIP(kOli, QString::fromLatin1(kCaptureAddress), true,
                                                 QString(), QStringLiteral("2.0.1"), QString(),
                                                 true);
    }
    QByteArray change(const QString& status) {
        const QByteArray marker = "PXTstatus\r\ns" + status.toUtf8() + "\r\n";
        m_capture.await(marker);
        m_node.context.fakeClock.advanceSeconds(1);
        m_node.changeOwnStatus(status, QStringLiteral("back at four"));
        turnUntil([&] { return !m_capture.caught().isEmpty(); }, 10000);
        const QByteArray bytes = m_capture.caught();
        turnUntil([&] { return m_node.node->sendQ()->isEmpty(); }, 10000);
        return bytes;
    }

private:
    QTemporaryDir m_folder;
    rawPeers m_capture;
    testing::RosterNode m_node;
};

void receiptAt(benchmark::State& state) {
    bench::offscreenApplication("bench_rosterScale");
    const quint16 port = testing::LoopbackNode::freePort();
    statusSource source(port);
    rawPeers peers(peerAddresses(), port, peerNames());
    Program oli(port, int(state.range(0)));
    turnUntil([&] { return oli.idle(); });
    std::vector<double> latencies, cpus;
    int round = 0;
    for (auto _ : state) {
        const QString status = QStringLiteral("Away %1").arg(++round);
        const QByteArray bytes = source.change(status);
        if (bytes.isEmpty()) {
            state.SkipWithError("the source sent nothing");
            return;
        }
        const double cpuStart = threadCpuMicroseconds();
        rawSender sender(bytes, peerAddress(0).constData(), "127.0.0.1", port);
        // The row is written in the same turn as the directory: it is looked at once the CPU
        // is read, as a look over the whole list would cost more than the receipt.
        const bool stored = turnUntil(
            [&] { return sender.done() && oli.statusOf(peerName(0)) == status && oli.idle(); });
        cpus.push_back(threadCpuMicroseconds() - cpuStart);
        if (!stored || !sender.ok() || !oli.rowShows(peerName(0), status)) {
            state.SkipWithError("the change was not replied to or not shown");
            return;
        }
        latencies.push_back(sender.latency());
    }
    state.counters["reply_us"] = median(latencies);
    state.counters["cpu_us"] = median(cpus);
}
BENCHMARK(receiptAt)->Arg(1000)->Arg(10000)->Iterations(15)->UseRealTime()->Unit(
    benchmark::kMillisecond);

void ownChangeAt(benchmark::State& state) {
    bench::offscreenApplication("bench_rosterScale");
    const quint16 port = testing::LoopbackNode::freePort();
    rawPeers peers(peerAddresses(), port, peerNames());
    Program oli(port, int(state.range(0)));
    turnUntil([&] { return oli.idle(); });
    std::vector<double> firsts;
    int round = 0;
    for (auto _ : state) {
        const QString status = QStringLiteral("Busy %1").arg(++round);
        peers.await("PXTstatus\r\ns" + status.toUtf8() + "\r\n");
        const auto start = Clock::now();
        oli.program->setOwnStatus(status);
        if (!turnUntil([&] { return peers.first().has_value(); })) {
            state.SkipWithError("no peer had the change");
            return;
        }
        firsts.push_back(std::chrono::duration<double, std::micro>(*peers.first() - start).count());
        turnUntil([&] { return oli.idle(); });
    }
    state.counters["first_peer_us"] = median(firsts);
}
BENCHMARK(ownChangeAt)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(15)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The heap a program holds after its start-up with users in its directory, three seconds into its
// first scan pass (which pings every unavailable user's address), and once the pass is stopped and
// its first name-list push has reached the peers (it keeps the list's text for the next push).
struct Heap {
    qint64 started = 0;
    qint64 scanning = 0;
    qint64 pushed = 0;
};
Heap programHeap(quint16 port, int users, rawPeers& peers, std::unique_ptr<Program>& kept) {
    malloc_trim(0);
    const qint64 before = heapInUse();
    kept = std::make_unique<Program>(port, users);
    turnUntil([&] { return kept->idle(); });
    Heap heap;
    heap.started = heapInUse() - before;
    turnUntil([&] { return kept->scanning(); }, 30000);
    turnUntil([] { return false; }, 3000);
    heap.scanning = heapInUse() - before;
    if (const auto& scanner = kept->program->messenger()->scanner()) {
        scanner->abortScan();
    }
    turnUntil([&] { return !kept->scanning() && kept->idle(); });
    peers.await("VKnameList");
    kept->program->messenger()->pushNameList();
    turnUntil([&] { return peers.first().has_value() && kept->idle(); });
    const bool pushed = peers.first().has_value();
    peers.await(QByteArray()); // the peers' copy of what they caught goes
    heap.pushed = pushed ? heapInUse() - before : -1;
    return heap;
}

void memoryPerUser(benchmark::State& state) {
    bench::offscreenApplication("bench_rosterScale");
    const int users = int(state.range(0));
    const quint16 port = testing::LoopbackNode::freePort();
    rawPeers peers(peerAddresses(), port, peerNames());
    double ours = 0, oursPushed = 0, oursScanning = 0, bare = 0;
    for (auto _ : state) {
        std::unique_ptr<Program> small, large;
        const Heap smallHeap = programHeap(port, 100, peers, small);
        small.reset();
        const Heap largeHeap = programHeap(port, users, peers, large);
        large.reset();
        if (smallHeap.pushed < 0 || largeHeap.pushed < 0) {
            state.SkipWithError("no name list was pushed");
            return;
        }
        ours = double(largeHeap.started - smallHeap.started) / (users - 100);
        oursPushed = double(largeHeap.pushed - smallHeap.pushed) / (users - 100);
        oursScanning = double(largeHeap.scanning - smallHeap.scanning) / (users - 100);

        malloc_trim(0);
        const qint64 before = heapInUse();
        {
            QTableWidget table(users, 4);
            for (int row = 0; row < users; ++row) {
                const QString texts[] = {QStringLiteral("In"), bench::userName(row),
                                         QStringLiteral("back at three"),
                                         QStringLiteral("11/14/23 10:13 PM")};
                for (int column = 0; column < 4; ++column) {
                    table.setItem(row, column, new QTableWidgetItem(texts[column]));
                }
            }
            bare = double(heapInUse() - before) / users;
        }
    }
    state.counters["program_bytes_per_user"] = ours;
    state.counters["bare_table_bytes_per_user"] = bare;
    state.counters["above_bare_bytes"] = ours - bare;
    state.counters["pushed_bytes_per_user"] = oursPushed;
    state.counters["pushed_above_bare_bytes"] = oursPushed - bare;
    state.counters["scanning_bytes_per_user"] = oursScanning;
}
BENCHMARK(memoryPerUser)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Runs the event loop itself (no spinning) until done() holds, looked at every lookMs (0: never),
// or the deadline passes.
template <class Done>
bool sleepUntil(Done&& done, int deadlineMs, int lookMs = 0) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    if (lookMs > 0) {
        poll.start(lookMs);
    }
    QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The program's CPU over a span of running its event loop until done() holds (or the deadline),
// and whether the periodic name-list push reached the peers within it.
struct Span {
    double cpu = 0; // microseconds
    double seconds = 0;
    bool pushed = false;
    double rate() const { return cpu / seconds; }
};
// The program's CPU: the process's, less the peers' thread standing in for other machines.
double programCpuMicroseconds(rawPeers& peers) {
    return processCpuMicroseconds() - peers.cpuMicroseconds();
}
template <class Done>
Span measure(rawPeers& peers, Done&& done, int deadlineMs, int lookMs = 0) {
    const bool before = peers.first().has_value();
    const auto wall = Clock::now();
    const double cpu = programCpuMicroseconds(peers);
    sleepUntil(done, deadlineMs, lookMs);
    return {programCpuMicroseconds(peers) - cpu,
            std::chrono::duration<double>(Clock::now() - wall).count(),
            !before && peers.first().has_value()};
}
Span measureWindow(rawPeers& peers, int ms) {
    return measure(
        peers, [] { return false; }, ms);
}

void idleAt(benchmark::State& state) {
    bench::offscreenApplication("bench_rosterScale");
    const quint16 port = testing::LoopbackNode::freePort();
    rawPeers peers(peerAddresses(), port, peerNames());
    peers.await("VKnameList");
    Program oli(port, int(state.range(0)));
    turnUntil([&] { return oli.idle(); });
    constexpr int kScanWindowMs = 10000;
    constexpr int kWindowMs = 20000;
    constexpr double kMeanPushSeconds = 8.5 * 60;
    double scanRate = 0, loopRate = 0, firstPushCpu = 0, pushCpu = 0, rawCpu = 0, pushBytes = 0;
    for (auto _ : state) {
        // The first scan, a second after the start, pings the stored address of every
        // unavailable user, 50 at a time: at 10,000 users a pass of some minutes. Its cost is
        // measured from its third second on (its start refreshes the whole roster once).
        if (!turnUntil([&] { return oli.scanning(); }, 30000)) {
            state.SkipWithError("the first scan did not start");
            return;
        }
        sleepUntil([] { return false; }, 3000);
        // The push timer's first look (within a minute of the start) may fall in any window: a
        // window it fell in gives the push's cost beside a window of the same kind without it.
        Span scan = measureWindow(peers, kScanWindowMs);
        std::optional<Span> pushed;
        if (scan.pushed) {
            pushed = scan;
            scan = measureWindow(peers, kScanWindowMs);
            firstPushCpu = pushed->cpu - scan.rate() * pushed->seconds;
        }
        scanRate = scan.rate();

        // Then idle as it is once the pass is over: stopped here, as the user can stop it, when
        // it still runs (at 100 users it is over within seconds).
        if (const auto& scanner = oli.program->messenger()->scanner()) {
            scanner->abortScan();
        }
        turnUntil([&] { return !oli.scanning() && oli.idle(); });
        Span quiet = measureWindow(peers, kWindowMs);
        if (quiet.pushed) {
            pushed = quiet;
            quiet = measureWindow(peers, kWindowMs);
            firstPushCpu = pushed->cpu - quiet.rate() * pushed->seconds;
        }
        loopRate = quiet.rate();
        if (!pushed && peers.first()) {
            firstPushCpu = -1; // it came between the windows: not measured this run
        } else if (!pushed) {
            const Span push = measure(
                peers, [&] { return peers.first().has_value() && oli.idle(); }, 90000, 100);
            if (!push.pushed) {
                state.SkipWithError("no name list was pushed");
                return;
            }
            firstPushCpu = push.cpu - loopRate * push.seconds;
        }

        // A later push, after one user's change: asked for now, it goes out a minute after the
        // first, as pushes are at most one a minute.
        turnUntil([&] { return oli.idle(); });
        oli.changeStatus(bench::userName(kPeers + 1), QStringLiteral("Out"));
        peers.await("VKnameList");
        const double askedAt = programCpuMicroseconds(peers);
        oli.program->messenger()->pushNameList(); // within a minute of the first: deferred
        const double asking = programCpuMicroseconds(peers) - askedAt;
        const Span deferred = measure(
            peers, [&] { return peers.first().has_value() && oli.idle(); }, 150000, 100);
        if (!deferred.pushed) {
            state.SkipWithError("no second name list was pushed");
            return;
        }
        pushCpu = asking + deferred.cpu - loopRate * deferred.seconds;

        // The same bytes to the same peers, through plain sockets.
        const QByteArray bytes = peers.caught();
        pushBytes = double(bytes.size());
        peers.await(QByteArray());
        const double rawStart = programCpuMicroseconds(peers);
        for (int i = 0; i < kPeers; ++i) {
            rawSender send(bytes, "127.0.0.1", peerAddress(i).constData(), port);
        }
        rawCpu = programCpuMicroseconds(peers) - rawStart;
    }
    state.counters["scan_cpu_percent"] = scanRate / 1e6 * 100;
    state.counters["loop_cpu_percent"] = loopRate / 1e6 * 100;
    state.counters["first_push_cpu_ms"] = firstPushCpu / 1000;
    state.counters["push_cpu_ms"] = pushCpu / 1000;
    state.counters["push_bytes_per_peer"] = pushBytes;
    state.counters["raw_push_cpu_ms"] = rawCpu / 1000;
    state.counters["idle_cpu_percent"] = (loopRate + pushCpu / kMeanPushSeconds) / 1e6 * 100;
}
BENCHMARK(idleAt)->Arg(100)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);

} // namespace
} // namespace pax

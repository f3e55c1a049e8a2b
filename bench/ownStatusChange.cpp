// One status change of Oli's to 100 peers, sent by a roster node (real node, roster messenger,
// directory and stores on disk) in this process, received by a plain server in a process of its
// own listening on the peers' addresses (127.0.0.2 to 127.0.0.101, one port): each connection is
// read to its message's end line, answered "+" and closed. Measured in this process only: the
// CPU time from the change until every peer's reply is handled and the message is gone from the
// store, and the disk syncs (fsync, fdatasync) it made. The baseline, rounds interleaved: a
// plain sender in this process doing the same 100 connects, writing the same bytes (the first
// message the server read of Oli's) and reading each reply to its end, with poll.

#include "bench/benchNodes.h"
#include "bench/rawBaselines.h"
#include "bench/senderProcesses.h"
#include "net/TQstuff.h"
#include "tests/roster/RosterNodesOnLoopback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::atomic<long> g_syncs{0};

template <class Function>
Function* next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Every disk sync of the process passes here on its way to the C library, so it can be counted.
extern "C" int fsync(int fd) {
    static auto* real = next<int(int)>("fsync");
    ++g_syncs;
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static auto* real = next<int(int)>("fdatasync");
    ++g_syncs;
    return real(fd);
}

namespace pax {
namespace {

using bench::endsWithEndLine;
using bench::median;
using bench::readAll;
using bench::readArrived;

constexpr int kPeers = 100;
constexpr int kFirstHost = 2;
const QString kOli = QStringLiteral("Oli");
sockaddr_in peerAddress(int host, quint16 port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    const std::string dotted = "127.0.0." + std::to_string(host);
    inet_pton(AF_INET, dotted.c_str(), &at.sin_addr);
    return at;
}

// The peers' plain server, forked before main while the program is one thread with no Qt
// object. It leaves when the benchmark closes its control pipe.
class peerServer {
public:
    peerServer() {
        std::signal(SIGPIPE, SIG_IGN);
        int control[2], report[2];
        if (::pipe2(control, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            ::close(control[1]);
            ::close(report[0]);
            serve(control[0], report[1]);
            ::_exit(0);
        }
        ::close(control[0]);
        ::close(report[1]);
        m_control = control[1];
        m_report = report[0];
        if (!readAll(m_report, &m_port, sizeof m_port)) {
            m_port = 0;
        }
    }
    ~peerServer() {
        ::close(m_control);
        ::close(m_report);
        if (m_child > 0) {
            ::waitpid(m_child, nullptr, 0);
        }
    }
    peerServer(const peerServer&) = delete;
    peerServer& operator=(const peerServer&) = delete;

    quint16 port() const { return m_port; }
    // The first whole message the server read; waits up to ten seconds for it.
    QByteArray firstMessage() {
        std::int32_t length = 0;
        pollfd report{m_report, POLLIN, 0};
        if (m_first.isEmpty() && ::poll(&report, 1, 10000) == 1 &&
            readAll(m_report, &length, sizeof length) && length > 0) {
            m_first.resize(length);
            if (!readAll(m_report, m_first.data(), size_t(length))) {
                m_first.clear();
            }
        }
        return m_first;
    }

private:
    struct Connection {
        int fd;
        std::string received;
    };

    [[noreturn]] static void serve(int control, int report) {
        std::vector<int> listeners;
        quint16 port = 0;
        for (int i = 0; i < kPeers; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const int yes = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            sockaddr_in at = peerAddress(kFirstHost + i, port);
            socklen_t length = sizeof at;
            if (::bind(fd, reinterpret_cast<sockaddr*>(&at), length) != 0 ||
                ::listen(fd, 1024) != 0 ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
                port = 0;
                break;
            }
            port = ntohs(at.sin_port);
            listeners.push_back(fd);
        }
        (void)!::write(report, &port, sizeof port);
        bool reported = false;
        std::vector<Connection> open;
        while (port != 0) {
            std::vector<pollfd> watched{{control, POLLIN, 0}};
            for (const int listener : listeners) {
                watched.push_back({listener, POLLIN, 0});
            }
            for (const Connection& connection : open) {
                watched.push_back({connection.fd, POLLIN, 0});
            }
            ::poll(watched.data(), watched.size(), 1000);
            if (watched[0].revents != 0) {
                break; // the benchmark is over
            }
            for (const int listener : listeners) {
                int accepted = 0;
                while ((accepted = ::accept4(listener, nullptr, nullptr,
                                             SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                    open.push_back({accepted, {}});
                }
            }
            for (size_t i = 0; i < open.size();) {
                if (readMore(open[i], report, reported)) {
                    ++i;
                } else {
                    ::close(open[i].fd);
                    open.erase(open.begin() + std::ptrdiff_t(i));
                }
            }
        }
        ::_exit(0);
    }

    // Reads what arrived; false once the message was answered (or the connection ended).
    static bool readMore(Connection& connection, int report, bool& reported) {
        if (!readArrived(connection.fd, connection.received)) {
            return false;
        }
        if (!endsWithEndLine(connection.received)) {
            return true;
        }
        if (!reported) {
            const auto length = std::int32_t(connection.received.size());
            (void)!::write(report, &length, sizeof length);
            (void)!::write(report, connection.received.data(), connection.received.size());
            reported = true;
        }
        static const char reply[] = "+\r\n.\r\n";
        (void)!::write(connection.fd, reply, sizeof reply - 1);
        return false;
    }

    pid_t m_child = -1;
    int m_control = -1;
    int m_report = -1;
    quint16 m_port = 0;
    QByteArray m_first;
};

peerServer g_server; // forked before main

double cpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// The plain sender: connects to every peer at once without blocking, writes the message on each
// connection, reads each reply to its end and closes; false when an exchange failed or the
// whole took over 10 s.
bool plainFanOut(quint16 port, const QByteArray& message) {
    struct Exchange {
        int fd = -1;
        qsizetype written = 0;
        std::string reply;
        bool done = false;
    };
    std::vector<Exchange> exchanges(kPeers);
    for (int i = 0; i < kPeers; ++i) {
        exchanges[size_t(i)].fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in to = peerAddress(kFirstHost + i, port);
        if (::connect(exchanges[size_t(i)].fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) !=
                0 &&
            errno != EINPROGRESS) {
            return false;
        }
    }
    int left = kPeers;
    bool ok = true;
    const QDeadlineTimer deadline(10000);
    while (ok && left > 0 && !deadline.hasExpired()) {
        std::vector<pollfd> watched;
        std::vector<Exchange*> of;
        for (Exchange& exchange : exchanges) {
            if (!exchange.done) {
                watched.push_back(
                    {exchange.fd, short(exchange.written < message.size() ? POLLOUT : POLLIN), 0});
                of.push_back(&exchange);
            }
        }
        ::poll(watched.data(), watched.size(), 100);
        for (size_t i = 0; i < watched.size() && ok; ++i) {
            Exchange& exchange = *of[i];
            if (watched[i].revents == 0) {
                continue;
            }
            if (exchange.written < message.size()) {
                const ssize_t n = ::write(exchange.fd, message.constData() + exchange.written,
                                          size_t(message.size() - exchange.written));
                ok = n >= 0 || errno == EAGAIN;
                exchange.written += std::max<ssize_t>(n, 0);
                continue;
            }
            char buffer[256];
            ssize_t n = 0;
            while ((n = ::read(exchange.fd, buffer, sizeof buffer)) > 0) {
                exchange.reply.append(buffer, size_t(n));
            }
            if (n == 0 || endsWithEndLine(exchange.reply)) {
                ok = !exchange.reply.empty() && exchange.reply.front() == '+';
                ::close(exchange.fd);
                exchange.done = true;
                --left;
            } else {
                ok = errno == EAGAIN;
            }
        }
    }
    for (Exchange& exchange : exchanges) {
        if (!exchange.done) {
            ::close(exchange.fd);
        }
    }
    return ok && left == 0;
}

// Oli knowing the 100 peers, all available.
struct Sender {
    explicit Sender(quint16 port) {
        factory = TQNinitializeNetworking(nullptr);
        TQdestination::registerCreator(*factory);
        oli = std::make_unique<testing::RosterNode>(kOli, 1, port,
                                                    QDir(folder.path()).filePath(kOli));
        // Met unavailable, then marked available: a first sighting would send Oli's full update
        // to everybody available, 5,000 deliveries before the first round.
        for (int i = 0; i < kPeers; ++i) {
            oli->node->destinationList()->addTCPIP(QStringLiteral("Peer %1").arg(i),
                                                   QStringLiteral("127.0.0.%1").arg(kFirstHost + i),
                                                   false, QString(), QString(), QString(), true);
        }
        for (int i = 0; i < kPeers; ++i) {
            const auto known = oli->entry(QStringLiteral("Peer %1").arg(i));
            known->TCPIPdest().setAvailable(true);
            known->lastTimeSeenByMe = double(oli->context.fakeClock.utcSeconds());
        }
    }
    ~Sender() {
        oli.reset();
        TQNresetNetworking();
    }

    // One change sent to everybody; false when the message was not gone from the store within
    // ten seconds (every peer's reply handled).
    bool changeStatus(int round) {
        oli->context.fakeClock.advanceSeconds(1); // a later date every round
        oli->changeOwnStatus(QStringLiteral("Out"), QStringLiteral("back at %1").arg(round));
        const QDeadlineTimer deadline(10000);
        // The send is queued on the event loop, then stored, then handed to the node.
        while (oli->stored() == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        while ((oli->stored() > 0 || !oli->idle()) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return oli->stored() == 0 && oli->idle();
    }

    QTemporaryDir folder;
    std::shared_ptr<TQserializableFactory> factory;
    std::unique_ptr<testing::RosterNode> oli;
};

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 0)
                                          : QString();
}

void BM_OwnChangeToHundredPeers(benchmark::State& state) {
    bench::ensureApplication();
    if (g_server.port() == 0) {
        state.SkipWithError("the peers' server could not listen");
        return;
    }
    const double loadBefore = loadAverage().toDouble();
    Sender sender(g_server.port());
    int round = 0;
    if (!sender.changeStatus(++round)) { // the first round makes the files
        state.SkipWithError("the first change was not sent to every peer");
        return;
    }
    const QByteArray message = g_server.firstMessage();
    if (message.isEmpty()) {
        state.SkipWithError("the peers' server read no whole message");
        return;
    }
    std::vector<double> ours, plain, wall;
    long syncs = 0;
    for (auto _ : state) {
        const long syncsBefore = g_syncs.load();
        const double cpuStart = cpuMicroseconds();
        const auto start = std::chrono::steady_clock::now();
        if (!sender.changeStatus(++round)) {
            state.SkipWithError("a change was not sent to every peer");
            break;
        }
        ours.push_back(cpuMicroseconds() - cpuStart);
        wall.push_back(bench::microsecondsSince(start));
        syncs += g_syncs.load() - syncsBefore;
        const double plainStart = cpuMicroseconds();
        if (!plainFanOut(g_server.port(), message)) {
            state.SkipWithError("the plain fan-out failed");
            break;
        }
        plain.push_back(cpuMicroseconds() - plainStart);
    }
    const double oursMedian = median(ours);
    const double plainMedian = median(plain);
    state.counters["cpu_us"] = oursMedian;
    state.counters["plain_cpu_us"] = plainMedian;
    state.counters["cpu_ratio"] = plainMedian > 0 ? oursMedian / plainMedian : 0;
    state.counters["wall_us"] = median(wall);
    state.counters["syncs_per_change"] = ours.empty() ? 0 : double(syncs) / double(ours.size());
    state.counters["message_bytes"] = double(message.size());
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAverage().toDouble();
}
BENCHMARK(BM_OwnChangeToHundredPeers)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pax

// One status change of Oli's to 100 peers, each a whole roster node on its own loopback address
// (127.0.0.2 to 127.0.0.101, one port, one process), plain and encrypted: the time from the change
// until the last peer has applied it (his directory shows Oli's new date), beside the raw baseline
// measured in the same round: POSIX sockets carrying the same bytes to 100 listeners at once,
// each listener reading the whole message and answering (libsodium sealing for the encrypted row).
// The peers are looked at after each turn of the event loop, so a round reads at most one turn
// late.

#include "bench/benchNodes.h"
#include "bench/rawBaselines.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "tests/roster/RosterNodesOnLoopback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;

constexpr int kPeers = 100;
const QString kPass = QStringLiteral("bench secret");
const QString kOli = QStringLiteral("Oli");

// The raw baseline: one thread connects to every listener at once without blocking, writes the
// message on each connection, and each listener accepts, reads the message to its end, opens it
// when sealed, answers and closes; done when every client has read its answer to the end.
class RawFanOut {
public:
    RawFanOut(int firstHost, int count) {
        m_ready = m_seal.ready();
        for (int i = 0; i < count && m_ready; ++i) {
            Listener made;
            made.address.sin_family = AF_INET;
            const QByteArray host = QStringLiteral("127.0.0.%1").arg(firstHost + i).toLatin1();
            inet_pton(AF_INET, host.constData(), &made.address.sin_addr);
            made.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            const int yes = 1;
            setsockopt(made.fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            socklen_t length = sizeof made.address;
            m_ready =
                bind(made.fd, reinterpret_cast<sockaddr*>(&made.address), length) == 0 &&
                listen(made.fd, 16) == 0 &&
                getsockname(made.fd, reinterpret_cast<sockaddr*>(&made.address), &length) == 0;
            m_listeners.push_back(made);
        }
    }
    ~RawFanOut() {
        for (const Listener& listener : m_listeners) {
            close(listener.fd);
        }
    }
    RawFanOut(const RawFanOut&) = delete;
    RawFanOut& operator=(const RawFanOut&) = delete;

    // One message to every listener; false when any exchange failed or all took over 10 s.
    bool run(const QByteArray& message, const QByteArray& reply, bool sealed) {
        if (!m_ready) {
            return false;
        }
        const QByteArray wire = sealed ? m_seal.seal(message) : message;
        std::vector<Exchange> exchanges(m_listeners.size());
        for (std::size_t i = 0; i < exchanges.size(); ++i) {
            exchanges[i].client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            const auto* to = reinterpret_cast<const sockaddr*>(&m_listeners[i].address);
            if (connect(exchanges[i].client, to, sizeof(sockaddr_in)) != 0 &&
                errno != EINPROGRESS) {
                return false;
            }
        }
        bool ok = true;
        const QDeadlineTimer deadline(10000);
        while (ok && !allDone(exchanges) && !deadline.hasExpired()) {
            std::vector<pollfd> polled;
            for (std::size_t i = 0; i < exchanges.size(); ++i) {
                watch(polled, exchanges[i], m_listeners[i].fd, wire.size());
            }
            poll(polled.data(), polled.size(), 100);
            for (std::size_t i = 0; i < exchanges.size() && ok; ++i) {
                ok = step(exchanges[i], m_listeners[i].fd, wire, message.size(), reply, sealed);
            }
        }
        for (Exchange& exchange : exchanges) {
            closeAll(exchange);
        }
        return ok && allDone(exchanges);
    }

private:
    struct Listener {
        int fd = -1;
        sockaddr_in address{};
    };
    static constexpr int kNotAccepted = -1;
    static constexpr int kClosed = -2;
    struct Exchange {
        int client = -1, server = kNotAccepted;
        qsizetype written = 0;
        QByteArray received;
        bool answered = false, done = false;
    };

    static bool allDone(const std::vector<Exchange>& exchanges) {
        return std::all_of(exchanges.begin(), exchanges.end(),
                           [](const Exchange& exchange) { return exchange.done; });
    }
    static void watch(std::vector<pollfd>& polled, const Exchange& exchange, int listener,
                      qsizetype size) {
        if (exchange.done) {
            return;
        }
        polled.push_back({exchange.client, short(exchange.written < size ? POLLOUT : POLLIN), 0});
        if (exchange.server == kNotAccepted) {
            polled.push_back({listener, POLLIN, 0});
        } else if (!exchange.answered) {
            polled.push_back({exchange.server, POLLIN, 0});
        }
    }
    // Moves one exchange on as far as it goes without waiting; false when a step failed.
    bool step(Exchange& exchange, int listener, const QByteArray& wire, qsizetype plainSize,
              const QByteArray& reply, bool sealed) {
        if (exchange.done) {
            return true;
        }
        if (exchange.written < wire.size()) {
            const ssize_t n = write(exchange.client, wire.constData() + exchange.written,
                                    size_t(wire.size() - exchange.written));
            if (n < 0 && errno != EAGAIN && errno != ENOTCONN) {
                return false;
            }
            exchange.written += std::max<ssize_t>(n, 0);
        }
        if (exchange.server == kNotAccepted) {
            exchange.server = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        }
        if (exchange.server >= 0 && !exchange.answered) {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = read(exchange.server, buffer, sizeof buffer)) > 0) {
                exchange.received.append(buffer, n);
            }
            if (exchange.received.size() >= wire.size()) {
                if ((sealed && !m_seal.opens(exchange.received, plainSize)) ||
                    write(exchange.server, reply.constData(), size_t(reply.size())) !=
                        reply.size()) {
                    return false;
                }
                close(exchange.server);
                exchange.server = kClosed;
                exchange.answered = true;
            }
        }
        if (exchange.answered) {
            char buffer[64];
            ssize_t n = 0;
            while ((n = read(exchange.client, buffer, sizeof buffer)) > 0) {
            }
            exchange.done = n == 0;
        }
        return true;
    }
    static void closeAll(Exchange& exchange) {
        for (int fd : {exchange.client, exchange.server}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    bool m_ready = false;
    std::vector<Listener> m_listeners;
    bench::RawSeal m_seal;
};

struct StatusFanOut {
    explicit StatusFanOut(bool encrypted) {
        factory = TQNinitializeNetworking(nullptr);
        TQdestination::registerCreator(*factory);
        const QDir dir(folder.path());
        oli = std::make_unique<testing::RosterNode>(kOli, 1, port, dir.filePath(kOli));
        for (int i = 0; i < kPeers; ++i) {
            const QString name = QStringLiteral("User %1").arg(i);
            peers.push_back(
                std::make_unique<testing::RosterNode>(name, i + 2, port, dir.filePath(name)));
            meet(*oli, name, i + 2);
            meet(*peers.back(), kOli, 1);
            if (encrypted) {
                peers.back()->encrypt(kPass);
            }
        }
        for (const auto& peer : peers) {
            markAvailable(*oli, peer->node->myname());
            markAvailable(*peer, kOli);
        }
        if (encrypted) {
            oli->encrypt(kPass);
        }
    }
    ~StatusFanOut() {
        peers.clear();
        oli.reset();
        TQNresetNetworking();
    }

    // Users are met unavailable and marked available once all are known: a user sighted for the
    // first time has the local user's full update sent to everybody available, which would make
    // 5,000 deliveries before the first round.
    static void meet(testing::RosterNode& at, const QString& name, int host) {
        at.node->destinationList()->addTCPIP(name, QStringLiteral("127.0.0.%1").arg(host), false,
                                             QString(), QString(), QString(), true);
    }
    static void markAvailable(testing::RosterNode& at, const QString& name) {
        const auto known = at.entry(name);
        known->TCPIPdest().setAvailable(true);
        known->lastTimeSeenByMe = double(at.context.fakeClock.utcSeconds());
    }

    // One status change sent to everybody; false when not every peer applied it within ten
    // seconds. applied is when the last one had.
    bool changeStatus(int round, std::chrono::steady_clock::time_point& applied) {
        oli->context.fakeClock.advanceSeconds(1); // a later date every round
        oli->changeOwnStatus(QStringLiteral("Out"), QStringLiteral("back at %1").arg(round));
        const QString date = oli->roster(kOli, rosterKeys::date);
        std::vector<testing::RosterNode*> waiting;
        for (const auto& peer : peers) {
            waiting.push_back(peer.get());
        }
        const QDeadlineTimer deadline(10000);
        while (!waiting.empty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            std::erase_if(waiting, [&](testing::RosterNode* peer) {
                return peer->roster(kOli, rosterKeys::date) == date;
            });
        }
        applied = std::chrono::steady_clock::now();
        // The sender's own clean-up is not timed, but the next round starts after it.
        while ((oli->stored() > 0 || !oli->idle()) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return waiting.empty();
    }
    // The bytes of one status message as the peers receive them, unsealed.
    QByteArray statusBytes() {
        QStringList names;
        for (const auto& peer : peers) {
            names.append(peer->node->myname());
        }
        const auto sample =
            oli->node->makeIDMessage(QStringLiteral("1"), names, QString(), nullptr);
        const std::pair<QString, QString> fields[] = {
            {"VKtype", "ctrl"},
            {"VKctrlType", "settingsByName"},
            {"PXTname", kOli},
            {"PXTstatus", "Out"},
            {"PXTnotes", "back at 1"},
            {"PXTstatusNotesDate", oli->roster(kOli, rosterKeys::date)},
            {"PXTstatusChoices", QString()},
            {"PXTDoNotProxyList", QString()},
            {"PXTnewUsersNoProxy", QString()},
        };
        for (const auto& [key, value] : fields) {
            sample->set(key, Variant(value));
        }
        QByteArray bytes;
        for (const TQmessageItem& item : sample->buildEncodedMessage(QString(), false)) {
            bytes += item.text;
        }
        return bytes;
    }

    QTemporaryDir folder;
    quint16 port = testing::LoopbackNode::freePort();
    std::shared_ptr<TQserializableFactory> factory;
    std::unique_ptr<testing::RosterNode> oli;
    std::vector<std::unique_ptr<testing::RosterNode>> peers;
};

void statusFanOut(benchmark::State& state, bool encrypted) {
    bench::ensureApplication();
    StatusFanOut group(encrypted);
    RawFanOut raw(2, kPeers);
    std::chrono::steady_clock::time_point applied;
    int round = 0;
    // The first update a peer has of Oli makes his roster data; every later one is timed.
    if (!group.changeStatus(++round, applied)) {
        state.SkipWithError("not every peer applied the status change");
        return;
    }
    const QByteArray body = group.statusBytes();
    const QByteArray reply = QByteArrayLiteral("+\r\n.\r\n");
    std::vector<double> ours, rawAll;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!group.changeStatus(++round, applied)) {
            state.SkipWithError("not every peer applied the status change");
            break;
        }
        ours.push_back(std::chrono::duration<double, std::micro>(applied - start).count());
        const auto rawStart = std::chrono::steady_clock::now();
        if (!raw.run(body, reply, encrypted)) {
            state.SkipWithError("the raw fan-out failed");
            break;
        }
        rawAll.push_back(microsecondsSince(rawStart));
    }
    const double oursMedian = median(ours);
    const double rawMedian = median(rawAll);
    state.counters["applied_us"] = oursMedian;
    state.counters["raw_us"] = rawMedian;
    state.counters["message_bytes"] = double(body.size());
    state.counters["ratio"] = rawMedian > 0 ? oursMedian / rawMedian : 0;
}

void statusFanOutPlain(benchmark::State& state) {
    statusFanOut(state, false);
}
BENCHMARK(statusFanOutPlain)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

void statusFanOutEncrypted(benchmark::State& state) {
    statusFanOut(state, true);
}
BENCHMARK(statusFanOutEncrypted)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pax

// Cost of a name list of 1,000 users, each step apart: serializing it into the set that travels
// in a "settings" mail, decoding that set into user records at the receiver, and merging it from a
// server into a directory of 1,000 users (half of the list new, half changing a known user's
// availability; the closing step's refresh and save included). Each step runs beside a baseline
// in the same rounds: a plain copy of the set's bytes for the first two, and inserting 1,000
// entries into a QHash for the merge.

#include "bench/benchNodes.h"
#include "core/CRLFstuff.h"
#include "core/aHash.h"
#include "core/hashStuff.h"
#include "core/randomGetter.h"
#include "messenger/TQmessengerServer.h"
#include "net/TQmessage.h"
#include "net/TQserializableFactory.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "tests/net/FakeNode.h"
#include "tests/node/nodeParameters.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace pax {
namespace {

constexpr int kUsers = 1000;

QString userName(int i) {
    return QStringLiteral("User %1").arg(i);
}

double now() {
    return double(SystemClock::instance().utcSeconds());
}

// The server Sam's list: users 500 to 1,499, each with an address, a sighting and roster data;
// those the receiver knows (500 to 999) are gone off-line, as Sam heard second-hand.
std::shared_ptr<aHash> serversList() {
    auto list = std::make_shared<aHash>();
    for (int i = kUsers / 2; i < kUsers + kUsers / 2; ++i) {
        const bool known = i < kUsers;
        auto user = std::make_shared<TQdestination>(userName(i), QString(), QStringLiteral("2.0.1"),
                                                    QString(), now());
        user->TCPIPdest().setIpAddr(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250));
        user->TCPIPdest().setAvailable(!known);
        user->lastTimeSeenByMe = known ? 0 : now();
        user->setData(QStringLiteral("+t"), QStringLiteral("In"));
        user->setData(QStringLiteral("+n"), QStringLiteral("back at three"));
        user->setData(QStringLiteral("+d"), QStringLiteral("1700000000"));
        list->set(user->name, user);
    }
    return list;
}

QString encodedSet(const hash& list) {
    return CRLFstuff::CRLFencoder(hashStuff::serializeHash(list));
}

std::shared_ptr<aHash> decodedSet(const QString& set) {
    auto list = std::make_shared<aHash>();
    hashStuff::unserializeHash(*list, CRLFstuff::CRLFdecoder(set));
    return list;
}

// Runs one step and its baseline in turn every round, after prepare (not timed), and reports
// both in microseconds a round.
template <class Step, class Baseline, class Prepare = void (*)()>
void interleaved(
    benchmark::State& state, Step&& step, Baseline&& baseline, Prepare&& prepare = [] {}) {
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::micro> ours{0};
    std::chrono::duration<double, std::micro> base{0};
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        step();
        const auto middle = Clock::now();
        baseline();
        base += Clock::now() - middle;
        ours += middle - start;
    }
    const double rounds = double(state.iterations());
    state.counters["ours_us"] = ours.count() / rounds;
    state.counters["baseline_us"] = base.count() / rounds;
    state.counters["ratio"] = ours.count() / base.count();
}

struct Registered {
    Registered() {
        static const auto factory = TQNinitializeNetworking(nullptr);
        TQdestination::registerCreator(*factory);
    }
};

void serializeList(benchmark::State& state) {
    const Registered types;
    const auto list = serversList();
    const QByteArray bytes = encodedSet(*list).toUtf8();
    interleaved(
        state, [&] { benchmark::DoNotOptimize(encodedSet(*list)); },
        [&] { benchmark::DoNotOptimize(QByteArray(bytes.constData(), bytes.size())); });
    state.counters["set_bytes"] = double(bytes.size());
}
BENCHMARK(serializeList)->Unit(benchmark::kMillisecond);

void decodeList(benchmark::State& state) {
    const Registered types;
    const QString set = encodedSet(*serversList());
    const QByteArray bytes = set.toUtf8();
    interleaved(
        state, [&] { benchmark::DoNotOptimize(decodedSet(set)); },
        [&] { benchmark::DoNotOptimize(QByteArray(bytes.constData(), bytes.size())); });
}
BENCHMARK(decodeList)->Unit(benchmark::kMillisecond);

// The receiver Oli: 1,000 users seen just now (users 0 to 999) and the server Sam.
class Receiver {
public:
    Receiver() {
        bench::ensureApplication();
        node = std::make_unique<TQnode>(
            testing::nodeParameters(QStringLiteral("Oli"), m_folder.path(), 23142), &m_client,
            m_context);
        messenger = TQmessenger::create<TQmessengerServer>(
            QDir(m_folder.path()).filePath(QStringLiteral("data")), *node, nullptr, m_random);
        for (int i = 0; i < kUsers; ++i) {
            see(userName(i), QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(i % 250));
        }
        see(QStringLiteral("Sam"), QStringLiteral("127.0.0.2"));
        directory().destination(QStringLiteral("Sam"))->flags = QStringLiteral("s");
        mail.set(QStringLiteral("orig"), QStringLiteral("Sam"));
        mail.set(QStringLiteral("VKnameList+"), true);
    }
    ~Receiver() {
        messenger.reset();
        node->close();
    }
    TQdestinationList& directory() { return *node->destinationList(); }
    // Back to the state before the merge: the new users gone, the known ones seen directly.
    void reset(const aHash& list) {
        for (qsizetype i = 0; i < list.len(); ++i) {
            const QString name = list.nthKey(i);
            const auto user = directory().destination(name);
            if (name.mid(5).toInt() >= kUsers) {
                directory().deleteKey(name);
            } else if (user) {
                see(name, QStringLiteral("127.0.9.9"));
                user->TCPIPdest().setAvailable(true);
                user->lastTimeSeenByMe = now();
            }
        }
    }

    std::unique_ptr<TQnode> node;
    std::shared_ptr<TQmessengerServer> messenger;
    TQmessage mail;

private:
    void see(const QString& name, const QString& address) {
        directory().addTCPIP(name, address, true, QString(), QStringLiteral("2.0.1"), QString(),
                             true);
    }

    QTemporaryDir m_folder;
    bench::LoopbackNodeContext m_context;
    testing::FakeNodeClient m_client;
    randomGetter m_random{7};
};

void mergeList(benchmark::State& state) {
    const Registered types;
    Receiver oli;
    const auto list = decodedSet(encodedSet(*serversList()));
    QHash<QString, std::shared_ptr<TQdestination>> plain;
    qint64 added = 0;
    interleaved(
        state,
        [&] {
            oli.messenger->handleControlMailNameListSettings(oli.mail, *list);
            added += oli.directory().len() - (kUsers + 2);
        },
        [&] {
            plain.clear();
            for (qsizetype i = 0; i < list->len(); ++i) {
                plain.insert(list->nthKey(i), list->nthValue(i).objectAs<TQdestination>());
            }
            benchmark::DoNotOptimize(plain);
        },
        [&] { oli.reset(*list); });
    state.counters["users_added"] = double(added) / double(state.iterations());
}
BENCHMARK(mergeList)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pax

// One message from the messenger to 100 recipients, each a node on its own loopback address
// (127.0.0.2 to 127.0.0.101, one port, one connection each), plain and encrypted: the time to the
// first and to the last delivered report and the messages per second, beside the raw baseline
// measured in the same round: POSIX sockets doing the same 100 connects, writes and reply reads
// (with libsodium sealing the message for the encrypted row).

#include "bench/benchNodes.h"
#include "bench/rawBaselines.h"
#include "core/Dictionary.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQmessenger.h"
#include "messenger/VKfHash.h"
#include "net/TQencryptionStandard.h"
#include "net/TQserializableFactory.h"
#include "net/TQstuff.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/TQnodeContext.h"
#include "tests/net/FakeNode.h"
#include "tests/net/LoopbackNode.h"
#include "tests/node/FakeNetworkInformation.h"
#include "tests/node/nodeParameters.h"
#include "tests/support/FakeClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;
using Instant = std::chrono::steady_clock::time_point;

// Recipient i listens on 127.0.0.(i + 2), so 100 recipients end at .101 and the raw baseline in
// fanOut takes .102. Raising this count means moving the baseline's address too, and the last
// octet leaves no room for i above 253.
constexpr int kRecipients = 100;
const QString kPass = QStringLiteral("bench secret");

// Notes when the first recipient of a round was delivered.
class TimedMessenger : public TQmessenger {
public:
    TimedMessenger(const QString& dataFolder, TQnode& node)
        : TQmessenger(dataFolder, node, nullptr) {}
    // Runs once for each delivered report, but only the first of a round sets the time. The clock
    // is read before the base class does its own work on the record, so that work is not part of
    // the first-delivery figure.
    void markEnvelopeAsDelivered(TQenvelopeDelivery& record, const QString& name) override {
        if (!firstDelivered) {
            firstDelivered = std::chrono::steady_clock::now();
        }
        TQmessenger::markEnvelopeAsDelivered(record, name);
    }
    // Empty until a delivery is reported. sendRound clears it, so a round without a delivery can't
    // show the time of an earlier one.
    std::optional<Instant> firstDelivered;
};

// The sender, its messenger and all the recipients, built once per benchmark and reused by every
// round, which keeps set-up out of the measured times.
struct FanOut {
    explicit FanOut(bool encrypted) : port(testing::LoopbackNode::freePort()) {
        factory = TQNinitializeNetworking(nullptr);
        TQdestination::registerCreator(*factory);
        const QDir dir(folder.path());
        const TQnodeParameters params =
            testing::nodeParameters(QStringLiteral("Oli"), folder.path(), port);
        node = std::make_unique<TQnode>(params, &nodeClient, context);
        for (int i = 0; i < kRecipients; ++i) {
            const QString name = QStringLiteral("User %1").arg(i);
            const QString address = QStringLiteral("127.0.0.%1").arg(i + 2);
            receivers.push_back(std::make_unique<testing::LoopbackNode>(name, address, port));
            if (encrypted) {
                receivers.back()->encryptWith(kPass);
            }
            node->destinationList()->addTCPIP(name, address, true, QString(), QString(), QString(),
                                              true);
            names.append(name);
        }
        // The sender gets the same pass phrase as the receivers above.
        if (encrypted) {
            auto cipher = std::make_shared<TQencryptionStandard>(kPass);
            cipher->encryptBlock("derive the key once, outside the timing");
            node->setCrypter(cipher);
        }
        messenger =
            TQmessenger::create<TimedMessenger>(dir.filePath(QStringLiteral("data")), *node);
        extras.setValue(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
    }
    // Takes things down in the reverse of their set-up: the messenger holds a reference to the
    // node and goes first, and networking is reset only after the node is closed and the receivers
    // are gone.
    ~FanOut() {
        messenger.reset();
        node->close();
        receivers.clear();
        TQNresetNetworking();
    }

    // One send to everybody; false when not every recipient had it within ten seconds.
    bool sendRound(const QString& id) {
        messenger->firstDelivered.reset();
        messenger->send(id, QStringLiteral("Out\r\nback at three"), names, nullptr, nullptr,
                        &extras, 0);
        const QDeadlineTimer deadline(10000);
        // The id leaving the message store is the sign that the round is over. Qt events have to
        // be processed here, or the deliveries would make no progress while this function waits.
        while (messenger->messageStore().defined(id) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        // Asks the store again instead of the deadline, so a round that finishes just as time runs
        // out still counts.
        return !messenger->messageStore().defined(id);
    }

    QTemporaryDir folder;
    quint16 port;
    std::shared_ptr<TQserializableFactory> factory;
    // The node is built with this context and the client below, so both are declared before it and
    // destroyed after it.
    bench::LoopbackNodeContext context;
    testing::FakeNodeClient nodeClient;
    std::unique_ptr<TQnode> node;
    std::vector<std::unique_ptr<testing::LoopbackNode>> receivers;
    std::shared_ptr<TimedMessenger> messenger;
    QStringList names;
    Dictionary extras;
};

void fanOut(benchmark::State& state, bool encrypted) {
    bench::ensureApplication();
    FanOut group(encrypted);
    bench::RawExchange raw("127.0.0.102");
    // Same text and recipients as a real round, encoded once before the loop, so the raw baseline
    // pays nothing for building the message.
    const auto sample = group.node->makeIDMessage(QStringLiteral("1"), group.names,
                                                  QStringLiteral("Out\r\nback at three"), nullptr);
    const QByteArray body = sample->buildEncodedMessage(QString(), false).front().text;
    const QByteArray reply = QByteArrayLiteral("+\r\n.\r\n");
    std::vector<double> first, last, rawAll;
    int round = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The second test also guards the dereference of firstDelivered below.
        if (!group.sendRound(QString::number(++round)) || !group.messenger->firstDelivered) {
            state.SkipWithError("not every recipient had the message");
            break;
        }
        last.push_back(microsecondsSince(start));
        first.push_back(
            std::chrono::duration<double, std::micro>(*group.messenger->firstDelivered - start)
                .count());
        // The baseline runs inside the same iteration, its 100 exchanges one after another, so
        // both sides meet similar machine load.
        const auto rawStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kRecipients; ++i) {
            if (!raw.run(body, reply, encrypted)) {
                state.SkipWithError("the raw exchange failed");
                return;
            }
        }
        rawAll.push_back(microsecondsSince(rawStart));
    }
    const double lastMedian = median(last);
    const double rawMedian = median(rawAll);
    state.counters["first_us"] = median(first);
    state.counters["last_us"] = lastMedian;
    state.counters["msgs_per_s"] = bench::perSecond(kRecipients, lastMedian);
    state.counters["raw_us"] = rawMedian;
    state.counters["raw_msgs_per_s"] = bench::perSecond(kRecipients, rawMedian);
    // Above 1 the messenger is slower than raw sockets: medians of 30000 and 20000 give 1.5. A
    // zero baseline reports 0 and avoids the division.
    state.counters["ratio"] = rawMedian > 0 ? lastMedian / rawMedian : 0;
}

void fanOutPlain(benchmark::State& state) {
    fanOut(state, false);
}
// The framework's own time covers messenger and baseline together; only the counters tell them
// apart. Real time is used because waiting on sockets costs little CPU time.
BENCHMARK(fanOutPlain)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

// Encryption applies to both sides here: sender and receivers share the pass phrase, and the raw
// exchange is told to encrypt as well, so the ratio compares like with like.
void fanOutEncrypted(benchmark::State& state) {
    fanOut(state, true);
}
BENCHMARK(fanOutEncrypted)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pax

// Encoding and decoding of a typical status message (a roster change, about a dozen pairs),
// plain and on an encrypted connection.

#include "bench/netStatusMessage.h"
#include "net/TQblockReader.h"
#include "net/TQbodyParser.h"
#include "net/TQencryptionHeader.h"
#include "net/TQencryptionStandard.h"
#include "net/TQfreshMessages.h"
#include "net/TQmessage.h"
#include "net/TQnodeServices.h"
#include "net/TQsendSlots.h"
#include "net/TQstuff.h"

#include <benchmark/benchmark.h>

namespace pax {
namespace {

// A node with fixed answers, enough to build a message without a network. The crypter, client,
// queue and directory are null, so a benchmark that comes to need one of them must supply it here
// first.
class BenchNode : public TQnodeServices {
public:
    QString myname() const override { return QStringLiteral("Ann Example"); }
    QString version() const override { return QStringLiteral("2.1"); }
    QString myFlags() const override { return QStringLiteral("s"); }
    qint32 port() const override { return 23142; }
    QString attachmentsFolder() const override { return QString(); }
    std::shared_ptr<TQencryption> crypter() const override { return nullptr; }
    void setCrypter(std::shared_ptr<TQencryption>) override {}
    TQnodeClient* nodeClient() const override { return nullptr; }
    std::shared_ptr<TQconnQueue> sendQ() const override { return nullptr; }
    TQsendSlots& sendSlots() const override { return m_slots; }
    TQfreshMessages& freshMessages() const override { return m_fresh; }
    TQdirectory* destinations() const override { return nullptr; }
    void handleMessage(TQreceiveConn&, const std::shared_ptr<TQmessage>&) override {}
    const Clock& clock() const override { return SystemClock::instance(); }

private:
    // Mutable because the const accessors above hand out non-const references to these two.
    mutable TQsendSlots m_slots;
    mutable TQfreshMessages m_fresh;
};

// The node is destroyed when this returns while the message lives on, so the message must not
// depend on the node afterwards.
std::shared_ptr<TQmessage> statusMessage() {
    const BenchNode node;
    return bench::statusMessage(node);
}

// Takes the text of the first encoded item only; front() requires that the encoding yields at
// least one.
QByteArray plainBody(TQmessage& message) {
    return message.buildEncodedMessage(QStringLiteral("any"), false).front().text;
}

// The function-local static keeps one cipher, and its derived key, for the whole run. The
// throwaway encryptBlock() runs on each call, so callers fetch the cipher before their timed loop.
const TQencryptionStandard& crypter() {
    static const TQencryptionStandard cached(QStringLiteral("workgroup secret"));
    cached.encryptBlock("derive the key once, outside the timing");
    return cached;
}

// The message is built once outside the loop, so only the encoding is timed.
void encodePlain(benchmark::State& state) {
    const auto message = statusMessage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(message->buildEncodedMessage(QStringLiteral("any"), false));
    }
    state.SetBytesProcessed(state.iterations() * message->encodedMessageSize());
}
BENCHMARK(encodePlain);

void decodePlain(benchmark::State& state) {
    const QByteArray body = plainBody(*statusMessage());
    for (auto _ : state) {
        // A fresh message each round keeps pairs from an earlier decode out of this one; its
        // construction and the UTF-8 conversion are part of the measured time.
        TQmessage message;
        message.unserialize(QString::fromUtf8(body));
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(decodePlain);

// The whole codec round of a status message: its wire bytes built, then read back into a new
// message as the receiver does.
void encodeAndDecode(benchmark::State& state) {
    const auto message = statusMessage();
    for (auto _ : state) {
        const QByteArray body = plainBody(*message);
        TQmessage received;
        TQbodyParser parser(received, QString(), SystemClock::instance());
        parser.append(body);
        benchmark::DoNotOptimize(parser.parse());
    }
}
BENCHMARK(encodeAndDecode);

void encodeEncrypted(benchmark::State& state) {
    const auto message = statusMessage();
    const TQencryptionStandard& cipher = crypter();
    for (auto _ : state) {
        // The encryption header is rebuilt every round, so its cost counts along with the sealing
        // of each item.
        QByteArray wire = TQencryptionHeader::build(cipher);
        for (const TQmessageItem& item :
             message->buildEncodedMessage(QStringLiteral("any"), false)) {
            wire += cipher.encryptForSend(item.text);
        }
        benchmark::DoNotOptimize(wire);
    }
    // Counts the message's own encoded size, not the longer wire with its header and framing.
    state.SetBytesProcessed(state.iterations() * message->encodedMessageSize());
}
BENCHMARK(encodeEncrypted);

void decodeEncrypted(benchmark::State& state) {
    const QByteArray body = plainBody(*statusMessage());
    // The reader takes shared ownership of its cipher, so this benchmark makes its own instead of
    // using crypter(). Sealing the body below also exercises that cipher once before timing
    // starts.
    const auto cipher = std::make_shared<TQencryptionStandard>(QStringLiteral("workgroup secret"));
    const QByteArray framed = cipher->encryptForSend(body);
    for (auto _ : state) {
        // The reader holds appended bytes between calls, so each round starts with an empty one.
        TQblockReader reader(cipher);
        reader.append(framed);
        QByteArray plain;
        reader.next(plain);
        TQmessage message;
        message.unserialize(QString::fromUtf8(plain));
        benchmark::DoNotOptimize(message);
    }
    // Counts plain body bytes, as decodePlain does, so the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(decodeEncrypted);

} // namespace
} // namespace pax

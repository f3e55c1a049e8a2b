// The messenger's stores at 10,000 outgoing messages, each a message and a delivery record with
// pending recipients: the start-up walk (a new iterator over a cold cache, every record entered
// in the expiration queue) and the cost of storing one more pair. Baselines in the same run: a
// plain read of every envelope file, and two plain atomic file writes of the same bytes.

#include "core/Clock.h"
#include "core/SerializableStuff.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQenvelopeFactory.h"
#include "messenger/TQenvelopeIterator.h"
#include "messenger/TQexpirationQueue.h"
#include "messenger/TQexpirationQueueClient.h"
#include "messenger/VKfHash.h"
#include "net/TQmessage.h"
#include "net/TQstuff.h"
#include "storage/fHashNames.h"
#include "storage/storedHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace pax {
namespace {

constexpr int kPairs = 10000;

std::shared_ptr<TQmessage> sampleMessage(int i) {
    auto message = std::make_shared<TQmessage>();
    message->set(QStringLiteral("id"), QStringLiteral("1700000000.%1").arg(i));
    message->set(QStringLiteral("from"), QStringLiteral("Oli"));
    message->set(QStringLiteral("to"), QStringLiteral("Ann;Ben;Cy"));
    message->set(QStringLiteral("date"), 1700000000.0 + i);
    message->set(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
    message->set(QStringLiteral("text"), QStringLiteral("+t=Out|+n=back at three"));
    return message;
}

std::shared_ptr<TQenvelopeDelivery> sampleRecord(const TQmessage& message) {
    const list names = {QStringLiteral("Ann"), QStringLiteral("Ben"), QStringLiteral("Cy")};
    auto record = std::make_shared<TQenvelopeDelivery>(
        message, QStringLiteral("< control message >"), names, names, 259200);
    record->deliveryFailed(QStringLiteral("Ben"), QStringLiteral("unable to establish TCP/IP "
                                                                 "connection"));
    record->deliveredTo(QStringLiteral("Cy"), QStringLiteral("Delivered to $1 on $2"));
    return record;
}

class NoMessenger : public TQexpirationQueueClient {
public:
    explicit NoMessenger(std::shared_ptr<storedHash> envelopes) : m_envelopes(envelopes) {}
    void returnMessageToSender(const QString&, const QString&) override {}
    storedHash& envelopeStore() override { return *m_envelopes; }
    void queuePendingMessage(const std::shared_ptr<TQenvelopeDelivery>&) override {}

private:
    std::shared_ptr<storedHash> m_envelopes;
};

void writeFile(const QString& path, const Variant& value) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(SerializableStuff::serializeToString(value).toUtf8());
    }
}

// The two folders, filled once for every benchmark of the run.
class FilledStores {
public:
    FilledStores() {
        // The queue's timer needs an application.
        static int argc = 1;
        static char name[] = "bench_messengerStores";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
        static const auto factory = TQNinitializeNetworking(nullptr);
        static const auto envelopeTypes = TQenvelopeFactory::registerFactory();
        // Written as plain files: through the stores every new key would look through the whole
        // folder for another spelling of itself, and be flushed to disk.
        QDir().mkpath(messagesFolder());
        QDir().mkpath(envelopesFolder());
        for (int i = 0; i < kPairs; ++i) {
            const auto message = sampleMessage(i);
            const QString file =
                fHashNames::fileNameOf(message->get(QStringLiteral("id")).toText());
            writeFile(QDir(messagesFolder()).filePath(file), message);
            writeFile(QDir(envelopesFolder()).filePath(file), sampleRecord(*message));
        }
    }

    QString messagesFolder() const { return m_folder.filePath(QStringLiteral("messages")); }
    QString envelopesFolder() const { return m_folder.filePath(QStringLiteral("envelopes")); }

private:
    QTemporaryDir m_folder;
};

FilledStores& stores() {
    static FilledStores filled;
    return filled;
}

void walkEnvelopesIntoQueue(benchmark::State& state) {
    const auto files = std::make_shared<fHash>(stores().envelopesFolder(), QString(), QString());
    qint64 entered = 0;
    for (auto _ : state) {
        const auto envelopes = std::make_shared<storedHash>(files); // a cold cache
        NoMessenger messenger(envelopes);
        TQexpirationQueue queue(messenger, SystemClock::instance());
        TQenvelopeIterator iterator(envelopes);
        std::shared_ptr<TQenvelope> envelope;
        while (iterator.nextEnvelope(envelope)) {
            if (const auto record = std::dynamic_pointer_cast<TQenvelopeDelivery>(envelope);
                record && record->isMessageNotDelvered()) {
                queue.insert(*record);
            }
        }
        entered = queue.entries().size();
    }
    state.counters["entered"] = double(entered);
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(walkEnvelopesIntoQueue)->Unit(benchmark::kMillisecond);

// Baseline: every envelope file listed and read whole, nothing decoded.
void readEveryEnvelopeFile(benchmark::State& state) {
    const QDir folder(stores().envelopesFolder());
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                bytes += file.readAll().size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(readEveryEnvelopeFile)->Unit(benchmark::kMillisecond);

// One more message and its record, into stores that hold kPairs of each (removed again outside
// the timing).
void storeOneMorePair(benchmark::State& state) {
    VKfHash messages(stores().messagesFolder(), QString(), QString());
    const auto envelopes = std::make_shared<storedHash>(
        std::make_shared<fHash>(stores().envelopesFolder(), QString(), QString()));
    const auto message = sampleMessage(kPairs);
    const auto record = sampleRecord(*message);
    const QString id = message->get(QStringLiteral("id")).toText();
    for (auto _ : state) {
        messages.set(id, message);
        envelopes->set(id, record);
        state.PauseTiming();
        messages.deleteKey(id);
        envelopes->deleteKey(id);
        state.ResumeTiming();
    }
}
BENCHMARK(storeOneMorePair)->Unit(benchmark::kMicrosecond);

// Baseline: the same two texts written as new files with a temporary file, flush and rename.
void saveTwoFiles(benchmark::State& state) {
    const auto message = sampleMessage(kPairs);
    const QByteArray messageBytes = SerializableStuff::serializeToString(message).toUtf8();
    const QByteArray recordBytes =
        SerializableStuff::serializeToString(sampleRecord(*message)).toUtf8();
    const QString messagePath = QDir(stores().messagesFolder()).filePath(QStringLiteral("new"));
    const QString recordPath = QDir(stores().envelopesFolder()).filePath(QStringLiteral("new"));
    for (auto _ : state) {
        for (const auto& [path, bytes] :
             {std::pair{messagePath, messageBytes}, std::pair{recordPath, recordBytes}}) {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                file.write(bytes);
                file.commit();
            }
        }
        state.PauseTiming();
        QFile::remove(messagePath);
        QFile::remove(recordPath);
        state.ResumeTiming();
    }
}
BENCHMARK(saveTwoFiles)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pax

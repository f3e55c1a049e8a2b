// Quit with 100 available peers, each a node on its own loopback address (127.0.0.2 to
// 127.0.0.101, one port, one process) that answers the goodbye at once: the time from the quit
// request until the program ends its run, beside the raw baseline of the same round: Qt sockets
// connecting to the same 100 listeners at once and closing once all are connected.

#include "app/app.h"
#include "app/boundNetworkInformation.h"
#include "app/sounds.h"
#include "bench/rawBaselines.h"
#include "bench/widgetBench.h"
#include "controls/notification.h"
#include "net/TQconnQueue.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/nodeLayer.h"
#include "platform/loginItems.h"
#include "platform/privateFolder.h"
#include "settings/VKnetworking.h"
#include "settings/namePrompt.h"
#include "settings/userIdentity.h"
#include "tests/net/FakeNode.h"
#include "tests/net/LoopbackNode.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace pax {
namespace {

using bench::median;
using bench::microsecondsSince;

constexpr int kPeers = 100;

class GivenName : public namePrompt {
public:
    bool askForName(QString& name, const QString&) override {
        name = QStringLiteral("Oli");
        return true;
    }
};
class NoLoginItems : public loginItems {
public:
    bool addFile(const QString&) override { return true; }
    bool removeFile(const QString&) override { return true; }
};
class Silence : public soundPlayer {
public:
    quint32 playFile(const QString&, qint32) override { return 0; }
    void stop(quint32) override {}
};
class NoAttention : public attentionRequests {
public:
    bool install(QWidget*) override { return true; }
    void remove(QWidget*) override {}
};

// Runs the event loop until done() holds or ten seconds have passed.
template <class Done>
bool runUntil(Done&& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Oli's program with its home in a temporary folder, plain TCP goodbyes to everybody.
class Program {
public:
    explicit Program(quint16 port) {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            qputenv(variable,
                    QDir(m_home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
        }
        const QString data =
            QDir(m_home.path()).filePath(QStringLiteral("XDG_DATA_HOME/Paxtell 2/Data"));
        makePrivateFolder(data);
        GivenName name;
        userIdentity(data, name);
        VKnetworking networking(data);
        networking.setSave(QStringLiteral("listenPort"), Variant(qint32(port)));
        networking.setSave(QStringLiteral("useEncryption"), Variant(false));
        networking.setSave(QStringLiteral("useUDPscan"), Variant(false));
        knowPeers(QDir(m_home.path()).filePath(QStringLiteral("XDG_DATA_HOME/Paxtell 2")));

        appEnvironment environment;
        const QHostAddress own(QStringLiteral("127.0.0.1"));
        environment.bindAddress = own;
        environment.network = std::make_shared<boundNetworkInformation>(own);
        environment.names = &m_name;
        environment.login = &m_login;
        environment.player = &m_silence;
        environment.attention = &m_attention;
        environment.runtimeFolder = m_home.path();
        environment.machineFolder = QDir(m_home.path()).filePath(QStringLiteral("none"));
        environment.endEventLoops = [this](int) { m_ended = true; };
        program = std::make_unique<app>(std::move(environment));
        program->Event_Open();
    }
    bool ended() const { return m_ended; }

private:
    // The directory as a running program left it: every peer available and known, so the start
    // meets nobody new and the quit starts from an idle send queue.
    static void knowPeers(const QString& storage) {
        initializeNodeLayer(nullptr);
        testing::FakeNode owner;
        owner.name = QStringLiteral("Oli");
        const QDir folder(storage);
        TQdestinationList directory(folder.filePath(QStringLiteral("Paxtell 2 users")),
                                    folder.filePath(QStringLiteral("scratch deleted names")),
                                    folder.filePath(QStringLiteral("scratch notes")), &owner);
        for (int i = 0; i < kPeers; ++i) {
            directory.addTCPIP(QStringLiteral("Peer %1").arg(i),
                               QStringLiteral("127.0.0.%1").arg(i + 2), true, QString(),
                               QStringLiteral("2.0.0"), QString(), true);
        }
        directory.save();
    }

    QTemporaryDir m_home;
    GivenName m_name;
    NoLoginItems m_login;
    Silence m_silence;
    NoAttention m_attention;
    bool m_ended = false;

public:
    std::unique_ptr<app> program; // last: it goes before the home and the fakes it uses
};

void BM_QuitWithGoodbyes(benchmark::State& state) {
    bench::offscreenApplication("bench_appQuit");
    const quint16 port = testing::LoopbackNode::freePort();
    std::vector<std::unique_ptr<testing::LoopbackNode>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<testing::LoopbackNode>(
            QStringLiteral("Peer %1").arg(i), QStringLiteral("127.0.0.%1").arg(i + 2), port));
    }
    std::vector<double> quits, baselines;
    for (auto _ : state) {
        Program oli(port);

        const auto start = std::chrono::steady_clock::now();
        if (oli.program->quitRequest(false)) {
            runUntil([&] { return oli.ended(); });
        }
        quits.push_back(microsecondsSince(start));

        const auto rawStart = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < kPeers; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QStringLiteral("127.0.0.%1").arg(i + 2), port);
        }
        runUntil([&] {
            for (const auto& socket : sockets) {
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    return false;
                }
            }
            return true;
        });
        sockets.clear();
        baselines.push_back(microsecondsSince(rawStart));
    }
    state.counters["quit_ms"] = median(quits) / 1000;
    state.counters["raw_connect_ms"] = median(baselines) / 1000;
}
BENCHMARK(BM_QuitWithGoodbyes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pax

// Whole programs on the test namespace's 127.0.0.x met by peers that do not play fair: a flood of
// forged "hello" datagrams, a peer that accepts and never answers. Bounds are generous: the
// figures themselves are the benchmark's.

#include "net/TQblockReader.h"
#include "net/TQencryptionStandard.h"
#include "node/TQdestinationList.h"
#include "node/nodeLayer.h"
#include "settings/VKnetworking.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ProgramOnLoopback.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <csignal>

#include <memory>
#include <sys/resource.h>
#include <vector>

namespace pax::testing {
namespace {

int openFiles(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                   .size());
}

qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

QByteArray hello(const QString& name) {
    return "hello\r\n" + (name + QStringLiteral("\r\n\r\n2.0.1\r\n\r\n")).toUtf8();
}

// A ping as any peer may send it, plain; a node that encrypts still answers it.
QByteArray plainPing(const char* from) {
    return QByteArray("plat\r\n\r\nvers\r\n2.0.1\r\nfromFlags\r\n\r\nfrom\r\n") + from +
           "\r\ntype\r\nping\r\n.\r\n";
}

class HostilePeers : public ::testing::Test {
protected:
    HostilePeers() { initializeNodeLayer(nullptr); }

    // The program, started with UDP on and Bonjour off, once it has written its directory.
    void startQuietly(Program& program) {
        VKnetworking(program.dataFolder()).setSave(QStringLiteral("useRendezvous"), Variant(false));
        program.start();
        ASSERT_TRUE(program.process().waitForStarted(10000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QFileInfo::exists(program.directoryFile()); }, 30000));
    }

    // Sends the ping from 127.0.0.from and waits for the reply; the reply, and how long it took.
    QByteArray ping(const QString& to, int from, qint64& milliseconds) {
        QTcpSocket peer;
        peer.bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(from)));
        QElapsedTimer elapsed;
        elapsed.start();
        peer.connectToHost(QHostAddress(to), port);
        QByteArray reply;
        QObject::connect(&peer, &QTcpSocket::connected, [&] { peer.write(plainPing("Eve")); });
        QObject::connect(&peer, &QTcpSocket::readyRead, [&] { reply += peer.readAll(); });
        (void)QTest::qWaitFor([&] { return reply.endsWith("\r\n.\r\n"); }, 60000);
        milliseconds = elapsed.elapsed();
        return reply;
    }

    QTemporaryDir homes;
    quint16 port = AppFixture::freePort();
};

TEST_F(HostilePeers, AFloodOfHellosLeavesTheProgramBoundedAnsweringAndQuittingOnRequest) {
    Program ann(QStringLiteral("Ann"), 2, port, homes.path());
    startQuietly(ann);
    const qint64 pid = ann.process().processId();
    QTest::qWait(2000); // the first scan
    const int filesBefore = openFiles(pid);
    const qint64 memoryBefore = residentKiB(pid);

    QUdpSocket forger; // no pass phrase needed to say hello
    ASSERT_TRUE(forger.bind(QHostAddress(QStringLiteral("127.0.0.9")), 0));
    // In bursts that the system's receive buffer takes whole, a few hundred milliseconds in all.
    for (int i = 0; i < 2000; ++i) {
        forger.writeDatagram(hello(QStringLiteral("Forged %1").arg(i)),
                             QHostAddress(QStringLiteral("127.0.0.2")), port);
        if (i % 50 == 49) {
            QTest::qWait(5);
        }
    }
    qint64 milliseconds = 0;
    EXPECT_TRUE(ping(QStringLiteral("127.0.0.2"), 5, milliseconds).startsWith("+\r\nAnn\r\n"));
    int mostFiles = filesBefore;
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 10000 && ann.process().state() == QProcess::Running) {
        mostFiles = std::max(mostFiles, openFiles(pid));
        QTest::qWait(20);
    }
    ASSERT_EQ(ann.process().state(), QProcess::Running);
    const qint64 memoryAfter = residentKiB(pid);
    QFile directory(ann.directoryFile());
    ASSERT_TRUE(directory.open(QIODevice::ReadOnly));
    const qsizetype forged = directory.readAll().count("\r\nForged ") / 2;
    std::printf("%lld forged users taken; open files %d before, at most %d after; a ping answered "
                "after %lld ms; resident %lld KiB before, %lld KiB after\n",
                static_cast<long long>(forged), filesBefore, mostFiles,
                static_cast<long long>(milliseconds), static_cast<long long>(memoryBefore),
                static_cast<long long>(memoryAfter));
    EXPECT_GT(forged, 100) << "the flood reached the program";
    EXPECT_LE(mostFiles, filesBefore + 100) << "a bounded number of connections";
    EXPECT_LE(milliseconds, 10000);
    EXPECT_LE(memoryAfter, memoryBefore + 100 * 1024);

    ::kill(pid_t(pid), SIGTERM);

    ASSERT_TRUE(ann.process().waitForFinished(30000)) << "a quit after the quit timer at most";
    EXPECT_EQ(ann.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ann.process().exitCode(), 0);
}

// A machine whose limit of open files is low, and forty peers that each announce a user and then
// hold every connection they get for a while: the program's connections keep within what the
// limit leaves to them, so the toolkit never runs out of descriptors under it.
TEST_F(HostilePeers, WithFewFileDescriptorsTheProgramsConnectionsLeaveItRoom) {
    constexpr rlim_t kLimit = 192;
    Program ann(QStringLiteral("Ann"), 2, port, homes.path());
    ann.process().setChildProcessModifier([] {
        const rlimit few{kLimit, kLimit};
        setrlimit(RLIMIT_NOFILE, &few);
    });
    startQuietly(ann);
    const qint64 pid = ann.process().processId();
    QTest::qWait(2000); // listening, and the first scan
    std::vector<std::unique_ptr<QTcpServer>> peers;
    std::vector<std::unique_ptr<QUdpSocket>> announcers;
    for (int host = 10; host < 50; ++host) {
        const QHostAddress address(QStringLiteral("127.0.0.%1").arg(host));
        auto& peer = peers.emplace_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(peer->listen(address, port));
        QTcpServer* listening = peer.get();
        QObject::connect(listening, &QTcpServer::newConnection, [listening] {
            while (QTcpSocket* accepted = listening->nextPendingConnection()) {
                QTimer::singleShot(3000, accepted, [accepted] { accepted->abort(); });
            }
        });
        auto& announcer = announcers.emplace_back(std::make_unique<QUdpSocket>());
        ASSERT_TRUE(announcer->bind(address, 0));
        announcer->writeDatagram(hello(QStringLiteral("Peer %1").arg(host)),
                                 QHostAddress(QStringLiteral("127.0.0.2")), port);
    }
    int mostFiles = 0;
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 5000 && ann.process().state() == QProcess::Running) {
        mostFiles = std::max(mostFiles, openFiles(pid));
        QTest::qWait(20);
    }
    ASSERT_EQ(ann.process().state(), QProcess::Running);
    std::printf("at most %d files open under a limit of %d\n", mostFiles, int(kLimit));
    EXPECT_LE(mostFiles, int(kLimit) - 64) << "room left for everything but the connections";
    qint64 milliseconds = 0;
    EXPECT_TRUE(ping(QStringLiteral("127.0.0.2"), 5, milliseconds).startsWith("+\r\nAnn\r\n"));
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(ann.process().waitForFinished(30000));
    EXPECT_EQ(ann.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ann.process().exitCode(), 0);
}

// Accepts every connection and never answers; announces itself by "hello" again and again.
TEST_F(HostilePeers, APeerThatNeverAnswersHoldsTwoConnectionsAtMostAndNotForGood) {
    Program ann(QStringLiteral("Ann"), 2, port, homes.path());
    startQuietly(ann);
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.9")), port));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    int closedByAnn = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* accepted = silent.nextPendingConnection()) {
            QObject::connect(accepted, &QTcpSocket::disconnected, [&] { ++closedByAnn; });
            held.emplace_back(accepted);
        }
    });
    const auto open = [&] {
        return qsizetype(std::count_if(held.begin(), held.end(), [](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        }));
    };
    QUdpSocket announcer;
    ASSERT_TRUE(announcer.bind(QHostAddress(QStringLiteral("127.0.0.9")), 0));
    qsizetype mostOpen = 0;
    QElapsedTimer watch;
    watch.start();
    int hellos = 0;
    while (closedByAnn == 0 && watch.elapsed() < 60000) {
        if (hellos < 200) {
            announcer.writeDatagram(hello(QStringLiteral("Nat %1").arg(hellos++ % 20)),
                                    QHostAddress(QStringLiteral("127.0.0.2")), port);
        }
        mostOpen = std::max(mostOpen, open());
        QTest::qWait(50);
    }
    std::printf("%zu connections made, at most %lld open at once, the first closed by Ann "
                "after %lld ms\n",
                held.size(), static_cast<long long>(mostOpen),
                static_cast<long long>(watch.elapsed()));
    EXPECT_GE(held.size(), 1u);
    EXPECT_LE(mostOpen, 2) << "two connections to one address at most";
    EXPECT_GT(closedByAnn, 0) << "a connection that gets no answer is given up";
    EXPECT_EQ(ann.process().state(), QProcess::Running);
}

// A peer without the pass phrase on 127.0.0.3: it keeps every connection's bytes and answers "+"
// in clear once the sender has gone quiet, as a receiver would.
class Eavesdropper {
public:
    explicit Eavesdropper(quint16 port) {
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.3")), port);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* accepted = m_server.nextPendingConnection()) {
                take(accepted);
            }
        });
    }
    bool isListening() const { return m_server.isListening(); }

    // The first connection seen whose plain text holds all of the pieces, or nothing.
    QByteArray captured(const QList<QByteArray>& pieces) const {
        for (const Connection& each : m_connections) {
            const QByteArray plain = plainOf(each.bytes);
            if (std::all_of(pieces.begin(), pieces.end(),
                            [&plain](const QByteArray& piece) { return plain.contains(piece); })) {
                return each.bytes;
            }
        }
        return QByteArray();
    }

private:
    struct Connection {
        QByteArray bytes;
    };

    // What the sender wrote, decrypted with the workgroup's pass phrase as this test knows it.
    static QByteArray plainOf(const QByteArray& bytes) {
        if (!bytes.startsWith("~std~")) {
            return bytes;
        }
        TQblockReader blocks(std::make_shared<TQencryptionStandard>(QStringLiteral("quinbelt")));
        blocks.append(bytes.mid(5));
        QByteArray plain;
        QByteArray block;
        while (blocks.next(block) == TQblockReader::Result::Block) {
            plain += block;
        }
        return plain;
    }

    void take(QTcpSocket* accepted) {
        m_connections.emplace_back();
        const std::size_t index = m_connections.size() - 1;
        auto* quiet = new QTimer(accepted);
        quiet->setSingleShot(true);
        QObject::connect(quiet, &QTimer::timeout, accepted,
                         [accepted] { accepted->write("+\r\n.\r\n"); });
        QObject::connect(accepted, &QTcpSocket::readyRead, accepted, [=, this] {
            m_connections[index].bytes += accepted->readAll();
            quiet->start(300);
        });
        QObject::connect(accepted, &QTcpSocket::disconnected, accepted, &QObject::deleteLater);
    }

    QTcpServer m_server;
    std::vector<Connection> m_connections;
};

// The bytes to Ann from 127.0.0.3, as they were captured; waits for her reply.
QByteArray replay(const QByteArray& bytes, quint16 port) {
    QTcpSocket replayer;
    replayer.bind(QHostAddress(QStringLiteral("127.0.0.3")));
    replayer.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    QByteArray reply;
    QObject::connect(&replayer, &QTcpSocket::connected, [&] { replayer.write(bytes); });
    QObject::connect(&replayer, &QTcpSocket::readyRead, [&] { reply += replayer.readAll(); });
    (void)QTest::qWaitFor([&] { return reply.endsWith("\r\n.\r\n"); }, 30000);
    return reply;
}

double lastSeenBy(const Program& at, const QString& user) {
    const QTemporaryDir scratch;
    TQdestinationList directory(at.directoryFile(), scratch.filePath(QStringLiteral("dn")),
                                scratch.filePath(QStringLiteral("notes")), nullptr);
    const auto entry = directory.destination(user);
    return entry ? entry->lastTimeSeenByMe : 0;
}

// Captured traffic sent again from another address moves nobody: not Ren, whose mail Ann has
// seen and whose ping was meant for the eavesdropper, and never Ann herself; Ann's mail to Ren
// still goes to Ren.
TEST_F(HostilePeers, CapturedMessagesSentAgainFromElsewhereMoveNobody) {
    Program ann(QStringLiteral("Ann"), 1, port, homes.path());
    Program ren(QStringLiteral("Ren"), 2, port, homes.path());
    startQuietly(ann);
    startQuietly(ren);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ann.lists(QStringLiteral("Ren"), ren.address()) &&
                   ren.lists(QStringLiteral("Ann"), ann.address());
        },
        60000));
    Eavesdropper eve(port);
    ASSERT_TRUE(eve.isListening());
    // A new user at the eavesdropper's address: both ping it and send it their full update. On
    // one port only one of the programs hears a datagram sent to its own address, so it is
    // broadcast, as the programs' own hellos are.
    QUdpSocket announcer;
    ASSERT_TRUE(announcer.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    const QHostAddress everybody(QStringLiteral("127.255.255.255"));
    QByteArray rensMail, rensPing, annsMail, annsPing;
    // Anew now and then with another name: a scan of theirs may pass over the one before.
    int announced = 0;
    QTimer announce;
    QObject::connect(&announce, &QTimer::timeout, [&] {
        announcer.writeDatagram(hello(QStringLiteral("Zed %1").arg(++announced)), everybody, port);
    });
    announce.start(3000);
    announcer.writeDatagram(hello(QStringLiteral("Zed")), everybody, port);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            rensMail = eve.captured({"from\r\nRen\r\n", "type\r\nmsg\r\n", "PXTname"});
            rensPing = eve.captured({"from\r\nRen\r\n", "type\r\nping\r\n"});
            annsMail = eve.captured({"from\r\nAnn\r\n", "type\r\nmsg\r\n", "PXTname"});
            annsPing = eve.captured({"from\r\nAnn\r\n", "type\r\nping\r\n"});
            return !rensMail.isEmpty() && !rensPing.isEmpty() && !annsMail.isEmpty() &&
                   !annsPing.isEmpty();
        },
        30000))
        << "captured: Ren's mail " << !rensMail.isEmpty() << ", ping " << !rensPing.isEmpty()
        << "; Ann's mail " << !annsMail.isEmpty() << ", ping " << !annsPing.isEmpty();
    announce.stop();
    QTest::qWait(2000); // Ren's mail has reached Ann herself by now

    for (const QByteArray* captured : {&rensMail, &rensPing, &annsMail, &annsPing}) {
        EXPECT_TRUE(replay(*captured, port).startsWith('+')) << "a message like any other";
    }
    QTest::qWait(1000);
    EXPECT_TRUE(ann.lists(QStringLiteral("Ren"), ren.address()));
    EXPECT_TRUE(ann.lists(QStringLiteral("Ann"), ann.address()));

    const double seen = lastSeenBy(ren, QStringLiteral("Ann"));
    QTest::qWait(1100);
    announcer.writeDatagram(hello(QStringLiteral("Xan")), everybody, port);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return lastSeenBy(ren, QStringLiteral("Ann")) > seen; }, 30000))
        << "Ann's full update for her new user reached Ren";
}

} // namespace
} // namespace pax::testing

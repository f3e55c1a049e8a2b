// Whole programs, each with its own home, on 127.0.0.1 and 127.0.0.2 of the test namespace.

#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "node/nodeLayer.h"
#include "platform/privateFolder.h"
#include "settings/VKnetworking.h"
#include "settings/userIdentity.h"
#include "tests/app/AppFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <memory>

namespace pax::testing {
namespace {

// One user's program: his home with the identity and network settings written beforehand, and
// the program bound to 127.0.0.host.
class Program {
public:
    Program(const QString& name, int host, quint16 port, const QString& parent)
        : m_name(name), m_host(host), m_home(QDir(parent).filePath(name)) {
        makePrivateFolder(dataFolder());
        ScriptedNames prompt;
        prompt.name = name;
        userIdentity(dataFolder(), prompt);
        VKnetworking(dataFolder()).setSave(QStringLiteral("listenPort"), Variant(qint32(port)));
    }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start() { start(m_process); }
    // Another copy of the same user's program.
    void start(QProcess& process) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = QDir(m_home).filePath(QString::fromLatin1(name));
            makePrivateFolder(folder);
            environment.insert(QString::fromLatin1(name), folder);
        }
        environment.insert(QStringLiteral("HOME"), m_home);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(PAXTELL_PROGRAM),
                      {QStringLiteral("--bind-address"), address()});
    }

    QString address() const { return QStringLiteral("127.0.0.%1").arg(m_host); }
    QString storageFolder() const {
        return QDir(m_home).filePath(QStringLiteral("XDG_DATA_HOME/Paxtell 2"));
    }
    QString dataFolder() const { return QDir(storageFolder()).filePath(QStringLiteral("Data")); }
    QString directoryFile() const {
        return QDir(storageFolder()).filePath(QStringLiteral("Paxtell 2 users"));
    }
    // Whether this program's directory file lists the user available at the address.
    bool lists(const QString& user, const QString& at) const {
        if (!QFileInfo::exists(directoryFile())) {
            return false;
        }
        const QDir scratch(m_home);
        TQdestinationList directory(directoryFile(), scratch.filePath(QStringLiteral("dn")),
                                    scratch.filePath(QStringLiteral("notes")), nullptr);
        const auto entry = directory.destination(user);
        return entry && entry->isAvailable() && entry->TCPIPdest().ipAddr() == at;
    }
    QProcess& process() { return m_process; }

private:
    QString m_name;
    int m_host;
    QString m_home;
    QProcess m_process;
};

class TwoPrograms : public ::testing::Test {
protected:
    TwoPrograms() { initializeNodeLayer(nullptr); }

    QTemporaryDir homes;
    quint16 port = AppFixture::freePort();
};

TEST_F(TwoPrograms, FindEachOtherByUDPHelloAndListEachOtherAvailable) {
    Program ann(QStringLiteral("Ann"), 1, port, homes.path());
    Program ben(QStringLiteral("Ben"), 2, port, homes.path());
    QElapsedTimer elapsed;
    elapsed.start();
    ann.start();
    ben.start();
    ASSERT_TRUE(ann.process().waitForStarted(10000));
    ASSERT_TRUE(ben.process().waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ann.lists(QStringLiteral("Ben"), ben.address()) &&
                   ben.lists(QStringLiteral("Ann"), ann.address());
        },
        30000));
    std::printf("found each other after %lld ms\n", static_cast<long long>(elapsed.elapsed()));
    EXPECT_EQ(ann.process().state(), QProcess::Running);
    EXPECT_EQ(ben.process().state(), QProcess::Running);
}

TEST_F(TwoPrograms, ASecondCopyEndsAtOnceWithZero) {
    Program ann(QStringLiteral("Ann"), 1, port, homes.path());
    ann.start();
    ASSERT_TRUE(ann.process().waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ann.directoryFile()); }, 30000));
    QProcess second;
    ann.start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(ann.process().state(), QProcess::Running);
}

} // namespace
} // namespace pax::testing

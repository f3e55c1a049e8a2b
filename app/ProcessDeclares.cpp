#include "app/ProcessDeclares.h"

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <map>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pax {

namespace {

// The one thing a later copy may say. Anything else, or anything more, ends the connection.
constexpr QByteArrayView raiseWord("raise\n");
// A later copy gives up on the first after this long, so it ends within the 2 s it is allowed.
constexpr int answerWaitMs = 1500;
// How long a copy waits for the lock file before it takes the holder for a copy that is starting.
constexpr int lockWaitMs = 300;
// A connection that has not said the word by then is dropped, so it holds no slot.
constexpr int quietClientMs = 2000;

void report(const QString& text) {
    qWarning("Paxtell: %s", qUtf8Printable(text));
}

// Empty when path is a folder of ours that no other account can enter, else what is wrong.
QString folderProblem(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return QStringLiteral("it does not exist");
    }
    if (!S_ISDIR(info.st_mode)) {
        return QStringLiteral("it is not a folder");
    }
    if (info.st_uid != ::geteuid()) {
        return QStringLiteral("it belongs to another account");
    }
    if ((info.st_mode & 0777) != 0700) {
        return QStringLiteral("other accounts can reach it");
    }
    return {};
}

// A folder of ours under the temporary folder, named after the account so that every copy of
// this account finds the same one. Made 0700 when missing; never a fresh one in its place, or a
// later copy would not find the first.
QString ownTemporaryFolder() {
    const QString path =
        QDir::tempPath() + QStringLiteral("/paxtell-") + QString::number(::geteuid());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0) {
        ::chmod(native.constData(), 0700); // whatever the umask took away
    }
    return path;
}

// The folder for the socket and the lock file, or empty when there is no safe one.
QString chooseRuntimeFolder(const QString& given) {
    QString folder = given;
    if (folder.isEmpty()) {
        folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (folder.isEmpty() || !folderProblem(folder).isEmpty()) {
            folder = ownTemporaryFolder();
        }
    }
    const QString problem = folderProblem(folder);
    if (!problem.isEmpty()) {
        report(QStringLiteral("not checking for another running copy: the folder %1 is not safe "
                              "(%2)")
                   .arg(folder, problem));
        return {};
    }
    return folder;
}

// Asks the copy listening at path to come to the front. True when one answered the connection.
bool askToComeToFront(const QString& path, const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return false;
    }
    socket.write(raiseWord.data(), raiseWord.size());
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())) && socket.bytesToWrite() > 0) {
        report(QStringLiteral("the running copy did not take the request to come to the front"));
    }
    return true;
}

} // namespace

class singleCopy::Impl {
public:
    Impl(const QString& creator, std::function<void()> raise, const QString& runtimeFolder,
         const timerDriverFactory& timers)
        : m_creator(creator), m_raise(std::move(raise)), m_givenFolder(runtimeFolder),
          m_timers(timers) {}
    ~Impl() {
        // The connections' timers go before the server that owns their sockets; the server
        // removes its socket file before the lock is given up.
        m_clients.clear();
        m_server.reset();
    }

    bool decide();

private:
    struct client {
        QByteArray received;
        std::unique_ptr<timerDriver> quietLimit;
    };

    QString path(const char* suffix) const {
        return m_folder + QStringLiteral("/paxtell-") + m_creator + QLatin1String(suffix);
    }
    void listen();
    void takeConnections();
    void watch(QLocalSocket* socket);
    void readFrom(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    QString m_creator;
    std::function<void()> m_raise;
    QString m_givenFolder;
    timerDriverFactory m_timers;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::map<QLocalSocket*, client> m_clients;
};

// A copy that answers on the socket is running: asking it touches no file. Only when none answers
// is the lock file taken, the socket left by a copy that died removed, and a new one made.
bool singleCopy::Impl::decide() {
    m_folder = chooseRuntimeFolder(m_givenFolder);
    if (m_folder.isEmpty()) {
        return false;
    }
    const QString socketPath = path(".socket");
    const QDeadlineTimer deadline(answerWaitMs);
    if (askToComeToFront(socketPath, deadline)) {
        return true;
    }
    m_lock = std::make_unique<QLockFile>(path(".lock"));
    if (m_lock->tryLock(lockWaitMs)) {
        listen();
        return false;
    }
    m_lock.reset();
    // A live copy holds the lock but does not answer: it is starting, or stuck. Touching its
    // files could leave two copies running, so this one counts it as running and ends.
    if (!askToComeToFront(socketPath, deadline)) {
        report(QStringLiteral("another copy holds %1 but does not answer").arg(path(".lock")));
    }
    return true;
}

// When no socket can be made this copy still runs, and says why. It keeps the lock, so a later
// copy finds a holder that does not answer and ends: one copy rather than two unguarded ones.
void singleCopy::Impl::listen() {
    const QString socketPath = path(".socket");
    QLocalServer::removeServer(socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath)) {
        report(QStringLiteral("cannot listen for later copies at %1: %2")
                   .arg(socketPath, m_server->errorString()));
        m_server.reset();
        return;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                     [this] { takeConnections(); });
}

void singleCopy::Impl::takeConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (acceptsPeer(peerUid(socket->socketDescriptor()))) {
            watch(socket);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
}

void singleCopy::Impl::watch(QLocalSocket* socket) {
    socket->setReadBufferSize(raiseWord.size() + 1);
    client& entry = m_clients[socket];
    entry.quietLimit = m_timers ? m_timers() : makeQtTimerDriver();
    entry.quietLimit->setCallback([this, socket] { drop(socket); });
    entry.quietLimit->arm(quietClientMs, false);
    QObject::connect(socket, &QLocalSocket::readyRead, socket,
                     [this, socket] { readFrom(socket); });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] { drop(socket); });
    readFrom(socket); // the word may have come with the connection
}

void singleCopy::Impl::readFrom(QLocalSocket* socket) {
    const auto found = m_clients.find(socket);
    if (found == m_clients.end()) {
        return;
    }
    QByteArray& received = found->second.received;
    // One byte past the word at most: enough to see that more came than the word.
    received += socket->read(raiseWord.size() + 1 - received.size());
    if (!raiseWord.startsWith(received)) {
        drop(socket);
    } else if (received.size() == raiseWord.size()) {
        drop(socket);
        // From the event loop, so that raising may even end this guard while nothing of it runs.
        QMetaObject::invokeMethod(m_server.get(), m_raise, Qt::QueuedConnection);
    }
}

void singleCopy::Impl::drop(QLocalSocket* socket) {
    const auto found = m_clients.find(socket);
    if (found == m_clients.end()) {
        return; // already dropped; abort() below signals disconnected again
    }
    m_clients.erase(found); // may be the timer whose callback runs: its driver allows that
    socket->abort();
    socket->deleteLater();
}

singleCopy::singleCopy(const QString& creator, std::function<void()> raise,
                       const QString& runtimeFolder, const timerDriverFactory& timers)
    : m_impl(std::make_unique<Impl>(creator, std::move(raise), runtimeFolder, timers)) {}

singleCopy::~singleCopy() = default;

bool singleCopy::otherCopyRunning() {
    if (!m_answer) {
        m_answer = m_impl->decide();
    }
    return *m_answer;
}

qint64 singleCopy::peerUid(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (socketDescriptor < 0 ||
        ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials) {
        return -1;
    }
    return credentials.uid;
}

bool singleCopy::acceptsPeer(qint64 uid) {
    return uid >= 0 && uid == qint64(::geteuid());
}

namespace ProcessDeclares {

bool macProcessSameCreatorRunning(singleCopy& guard) {
    return guard.otherCopyRunning();
}

} // namespace ProcessDeclares
} // namespace pax

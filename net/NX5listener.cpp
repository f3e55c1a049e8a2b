#include "net/NX5listener.h"
#include "net/busyReply.h"

#include "core/stringUtilities.h"
#include "net/NX5plainEndpoint.h"
#include "net/TQnetContext.h"
#include "net/TQstuff.h"
#include "net/listenerClient.h"
#include "net/socketError.h"

#include <QNetworkInterface>
#include <QPointer>
#include <QSocketNotifier>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace pax {

namespace {

// How soon a listener whose slots are all busy looks again for one that may make room.
constexpr int kRetryMilliseconds = 20;
// How soon a listener that failed to accept (out of file descriptors, say) tries again.
constexpr int kAcceptRetryMilliseconds = 1000;
// Slot time used halves over this many milliseconds; what is left under a millisecond is
// forgotten once many addresses are remembered.
constexpr double kUsageHalfLife = 10000;
constexpr qsizetype kUsageSweep = 1024;
// A short message's worth of slot time: an address that used no more lately counts as fresh.
constexpr double kUsageClassMilliseconds = 1000;

QString peerOf(const sockaddr_storage& from) {
    const QHostAddress peer(reinterpret_cast<const sockaddr*>(&from));
    // A dual-stack socket shows IPv4 peers as mapped IPv6 addresses; peers know them as IPv4.
    bool isIPv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : peer.toString();
}

// The socket address to listen on, as the toolkit's listeners take it: "any" on both protocols
// is a dual-stack socket.
socklen_t socketAddress(const QHostAddress& address, quint16 port, sockaddr_storage& at) {
    at = sockaddr_storage{};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto& in = reinterpret_cast<sockaddr_in&>(at);
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        in.sin_addr.s_addr = htonl(address.toIPv4Address());
        return sizeof in;
    }
    auto& in6 = reinterpret_cast<sockaddr_in6&>(at);
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(port);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(&in6.sin6_addr, bytes.c, sizeof bytes.c);
    return sizeof in6;
}

QString firstMachineAddress() {
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            return address.toString();
        }
    }
    return QString();
}

} // namespace

NX5listener::NX5listener(std::weak_ptr<listenerClient> client, qint32 port, TQnetContext& context)
    : m_client(std::move(client)), m_port(port), m_bindAddress(context.bindAddress()),
      m_context(context) {
    if (m_bindAddress.isNull()) {
        m_bindAddress = QHostAddress::AnyIPv4;
    }
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &NX5listener::acceptPending);
    m_acceptRetry.setSingleShot(true);
    connect(&m_acceptRetry, &QTimer::timeout, this, &NX5listener::acceptPending);
    m_age.start();
    startListening();
}

NX5listener::~NX5listener() {
    for (const std::vector<Held>* slots : {&m_connected, &m_shortLane}) {
        for (const Held& held : *slots) {
            held.endpoint->setEndedHandler(nullptr);
        }
    }
    for (const Waiting& waiting : m_waiting) {
        delete waiting.watch;
        ::close(waiting.descriptor);
    }
    closeListening();
}

bool NX5listener::isShortLane(const endpoint& connection) const {
    return std::any_of(m_shortLane.cbegin(), m_shortLane.cend(), [&connection](const Held& held) {
        return static_cast<const endpoint*>(held.endpoint.get()) == &connection;
    });
}

void NX5listener::setSlotPolicy(qsizetype maxPerAddress, qsizetype waiting, MakeRoom makeRoom) {
    m_maxPerAddress = qBound<qsizetype>(1, maxPerAddress, maxConnected);
    m_maxWaiting = qBound<qsizetype>(1, waiting, maxWaiting);
    m_makeRoom = std::move(makeRoom);
}

void NX5listener::stop() {
    closeListening();
}

void NX5listener::startListening() {
    closeListening();
    const bool validPort = m_port >= 0 && m_port <= 0xffff;
    const qint32 code = validPort ? openListening() : socketError::other;
    if (code == 0) {
        throttle();
        return;
    }
    // Reported from the event loop, so the owner already holds the listener when it hears of it.
    QMetaObject::invokeMethod(
        this, [this, code] { Event_Error(code); }, Qt::QueuedConnection);
}

// Connections are taken off the system's queue only as fast as they are handed out here, so the
// ones beyond the limit wait in the system's queue (up to listenBacklog).
qint32 NX5listener::openListening() {
    sockaddr_storage at{};
    const socklen_t length = socketAddress(m_bindAddress, quint16(m_port), at);
    const int socket = ::socket(at.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return socketError::ofCreation(errno);
    }
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (at.ss_family == AF_INET6) {
        const int v6only = m_bindAddress.protocol() == QAbstractSocket::IPv6Protocol ? 1 : 0;
        ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&at), length) != 0 ||
        ::listen(socket, listenBacklog) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
        const int error = errno;
        ::close(socket);
        return socketError::ofBind(error);
    }
    m_listening = socket;
    // The port sits at the same place in both protocols' socket addresses.
    m_listeningPort = ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    m_accepting = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &NX5listener::acceptPending);
    return 0;
}

// The connections it still holds may end long after it stopped.
void NX5listener::closeListening() {
    if (m_accepting) {
        m_accepting->setEnabled(false);
        // It may be its own event that led here.
        std::exchange(m_accepting, nullptr)->deleteLater();
    }
    if (m_listening >= 0) {
        ::close(std::exchange(m_listening, -1));
    }
    m_acceptRetry.stop();
}

QString NX5listener::getLocalIPaddress() const {
    if (m_bindAddress != QHostAddress::AnyIPv4 && m_bindAddress != QHostAddress::Any) {
        return m_bindAddress.toString();
    }
    return firstMachineAddress();
}

void NX5listener::starterGo() {
    startListening();
}

void NX5listener::acceptPending() {
    while (m_listening >= 0 && waitingCount() < m_maxWaiting && !m_acceptRetry.isActive()) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const int accepted = ::accept4(m_listening, reinterpret_cast<sockaddr*>(&from), &length,
                                       SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (accepted >= 0) {
            takeWaiting(accepted, peerOf(from));
        } else if (!acceptFailed(errno)) {
            break;
        }
    }
    grantSlots();
    throttle();
}

// Out of file descriptors, the connection stays in the system's queue: accepting pauses a moment
// instead of failing the listener, and nothing else of the node is touched. A connection its
// peer gave up before it was taken fails nothing either.
bool NX5listener::acceptFailed(int error) {
    if (error == EINTR || error == ECONNABORTED || error == EPROTO) {
        return true;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
        return false;
    }
    if (socketError::ofCreation(error) == socketError::outOfResources) {
        TQNlog(3, QStringLiteral("NX5listener"),
               QStringLiteral("out of file descriptors, a connection waits to be accepted"));
        m_acceptRetry.start(kAcceptRetryMilliseconds);
        return false;
    }
    // Any other failure is reported; accepting tries again a moment later rather than spin.
    m_acceptRetry.start(kAcceptRetryMilliseconds);
    Event_Error(error == EACCES || error == EPERM ? socketError::notPermitted : socketError::other);
    return false;
}

void NX5listener::throttle() {
    // A stopped listener has no socket to pause or resume.
    if (!m_accepting) {
        return;
    }
    // Beyond the listener's queue, connections wait in the system's.
    m_accepting->setEnabled(waitingCount() < m_maxWaiting && !m_acceptRetry.isActive());
}

void NX5listener::takeWaiting(int descriptor, const QString& address) {
    if (waitingFrom(address) >= maxWaitingPerAddress) {
        TQNlog(5, QStringLiteral("NX5listener"),
               QStringLiteral("too many connections from ") + address +
                   QStringLiteral(", one refused"));
        // Our own senders never queue this many; one that follows the protocol is told to come
        // back shortly rather than take the silence for a node that is gone.
        const QByteArray busy = "- " + TQNbusyReply().toUtf8() + "\r\n.\r\n";
        ::send(descriptor, busy.constData(), size_t(busy.size()), MSG_NOSIGNAL);
        ::close(descriptor);
        return;
    }
    // A peer that gives up while it waits leaves the queue.
    auto* watch = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(watch, &QSocketNotifier::activated, this,
            [this, descriptor] { waitingReadable(descriptor); });
    m_waiting.push_back(Waiting{descriptor, watch, address, m_age.elapsed(), false});
}

// A first byte marks a peer that has begun to send; it stays unread, as does anything after it
// (a close after a whole message among it), until the connection's turn. A close or failure
// before any byte ends the wait.
void NX5listener::waitingReadable(int descriptor) {
    const auto found =
        std::find_if(m_waiting.begin(), m_waiting.end(),
                     [descriptor](const Waiting& w) { return w.descriptor == descriptor; });
    if (found == m_waiting.end()) {
        return;
    }
    char first = 0;
    const ssize_t got = ::recv(descriptor, &first, 1, MSG_PEEK);
    if (got > 0) {
        found->sent = true;
        found->watch->setEnabled(false);
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        forgetWaiting(descriptor);
    }
}

void NX5listener::grantSlots() {
    while (connectedCount() < maxConnected) {
        // A peer that has begun to send goes before one that only holds a connection open.
        auto next = std::find_if(m_waiting.begin(), m_waiting.end(),
                                 [this](const Waiting& w) { return mayStart(w) && w.sent; });
        if (next == m_waiting.end()) {
            next = std::find_if(m_waiting.begin(), m_waiting.end(),
                                [this](const Waiting& w) { return mayStart(w); });
        }
        if (next == m_waiting.end()) {
            break;
        }
        const Waiting granted = *next;
        m_waiting.erase(next);
        startConnection(granted, false);
    }
    grantShortLanes();
    makeRoom();
}

double NX5listener::Usage::now(qint64 age) const {
    return milliseconds * std::exp2(-double(age - at) / kUsageHalfLife);
}

// Among the waiting connections from addresses that hold no slot, those of the addresses that
// used the least slot time lately go first, then one that has begun to send, then the newest:
// peers that hold slots long, or keep coming back for one, never keep a newcomer waiting, and a
// peer that asks briefly now and then stays a newcomer.
void NX5listener::grantShortLanes() {
    while (shortLaneCount() < shortLanes) {
        auto best = m_waiting.end();
        qint64 bestClass = 0;
        bool bestSent = false;
        for (auto each = m_waiting.begin(); each != m_waiting.end(); ++each) {
            if (connectedFrom(each->address) > 0) {
                continue;
            }
            const qint64 used = usageClass(each->address);
            const bool sent = each->sent;
            const bool better =
                best == m_waiting.end() || used < bestClass ||
                (used == bestClass && sent && !bestSent) ||
                (used == bestClass && sent == bestSent && each->since >= best->since);
            if (better) {
                best = each;
                bestClass = used;
                bestSent = sent;
            }
        }
        if (best == m_waiting.end()) {
            break;
        }
        const Waiting granted = *best;
        m_waiting.erase(best);
        startConnection(granted, true);
    }
}

qint64 NX5listener::usageClass(const QString& address) const {
    const auto found = m_usage.constFind(address);
    return found == m_usage.cend() ? 0
                                   : qint64(found->now(m_age.elapsed()) / kUsageClassMilliseconds);
}

void NX5listener::noteUsage(const Held& ended) {
    const qint64 age = m_age.elapsed();
    Usage& usage = m_usage[ended.address];
    usage.milliseconds = usage.now(age) + double(age - ended.since);
    usage.at = age;
    if (m_usage.size() > kUsageSweep) {
        m_usage.removeIf([age](const auto& entry) { return entry.value().now(age) < 1; });
    }
}

bool NX5listener::mayStart(const Waiting& waiting) const {
    return connectedFrom(waiting.address) < m_maxPerAddress;
}

void NX5listener::startConnection(const Waiting& granted, bool shortLane) {
    auto endpoint = NX5plainEndpoint::adopt(granted.descriptor, granted.watch, granted.address,
                                            m_client, m_context);
    QPointer<NX5listener> self(this);
    NX5plainEndpoint* raw = endpoint.get();
    endpoint->setEndedHandler([self, raw] {
        if (self) {
            self->endpointEnded(raw);
        }
    });
    (shortLane ? m_shortLane : m_connected)
        .push_back(Held{endpoint, granted.address, m_age.elapsed()});
    endpoint->announce();
}

void NX5listener::makeRoom() {
    if (connectedCount() < maxConnected || !m_makeRoom) {
        return;
    }
    const bool someoneWaits = std::any_of(m_waiting.cbegin(), m_waiting.cend(),
                                          [this](const Waiting& w) { return mayStart(w); });
    if (!someoneWaits) {
        return;
    }
    // Oldest first; ending one changes the list, so it is walked as it was.
    const std::vector<Held> connected = m_connected;
    for (const Held& held : connected) {
        if (m_makeRoom(*held.endpoint)) {
            TQNlog(5, QStringLiteral("NX5listener"),
                   QStringLiteral("connection from ") + held.address +
                       QStringLiteral(" ended to make room"));
            return;
        }
    }
    // None may make room yet (too young, or past their header): look again soon, as nothing
    // else may happen meanwhile.
    if (!m_retry.isActive()) {
        m_retry.start(kRetryMilliseconds);
    }
}

qsizetype NX5listener::connectedFrom(const QString& address) const {
    const auto from = [&address](const Held& held) { return held.address == address; };
    return std::count_if(m_connected.cbegin(), m_connected.cend(), from) +
           std::count_if(m_shortLane.cbegin(), m_shortLane.cend(), from);
}

qsizetype NX5listener::waitingFrom(const QString& address) const {
    return std::count_if(m_waiting.cbegin(), m_waiting.cend(),
                         [&address](const Waiting& waiting) { return waiting.address == address; });
}

// Called from the watch's own event: the watch goes on the event loop.
void NX5listener::forgetWaiting(int descriptor) {
    std::erase_if(m_waiting, [descriptor](const Waiting& waiting) {
        if (waiting.descriptor != descriptor) {
            return false;
        }
        waiting.watch->setEnabled(false);
        waiting.watch->deleteLater();
        ::close(descriptor);
        return true;
    });
    throttle();
}

void NX5listener::endpointEnded(NX5plainEndpoint* ended) {
    const auto isEnded = [ended](const Held& held) { return held.endpoint.get() == ended; };
    for (const std::vector<Held>* slots : {&m_connected, &m_shortLane}) {
        if (const auto found = std::find_if(slots->begin(), slots->end(), isEnded);
            found != slots->end()) {
            noteUsage(*found);
        }
    }
    std::erase_if(m_connected, isEnded);
    std::erase_if(m_shortLane, isEnded);
    // The freed slot goes to a waiting connection; with none waiting, a new one comes through
    // the listening socket's own event. A descriptor is free again: accepting need not wait.
    if (!m_waiting.empty() || m_acceptRetry.isActive()) {
        m_acceptRetry.stop();
        QMetaObject::invokeMethod(this, &NX5listener::acceptPending, Qt::QueuedConnection);
    }
}

void NX5listener::Event_Error(qint32 code) {
    TQNlog(3, QStringLiteral("NX5listener"),
           QStringLiteral("error: ") + stringUtilities::integerToString(code));
    if (const auto client = m_client.lock()) {
        client->listenerError(code, *this);
    }
}

} // namespace pax

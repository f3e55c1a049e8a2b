#include "net/NX5plainEndpoint.h"

#include "core/randomGetter.h"
#include "core/stringUtilities.h"
#include "net/NX5endpoint.h"
#include "net/TQnetContext.h"
#include "net/TQstuff.h"
#include "net/endpointClient.h"
#include "net/endpointEvents.h"
#include "net/listenerClient.h"
#include "net/socketError.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <exception>
#include <utility>

namespace pax {

namespace {

constexpr qint64 kReadChunk = 64 * 1024;

bool isAny(const QHostAddress& address) {
    return address.isNull() || address == QHostAddress::Any || address == QHostAddress::AnyIPv4;
}

sockaddr_in socketAddress(const QHostAddress& address, qint32 port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(quint16(port));
    at.sin_addr.s_addr = htonl(address.toIPv4Address());
    return at;
}

} // namespace

bool NX5plainEndpoint::serves(const QString& address, const TQnetContext& context) {
    const QHostAddress peer(address);
    return peer.protocol() == QAbstractSocket::IPv4Protocol &&
           (isAny(context.bindAddress()) ||
            context.bindAddress().protocol() == QAbstractSocket::IPv4Protocol);
}

std::shared_ptr<NX5plainEndpoint> NX5plainEndpoint::make(const QString& address,
                                                         TQnetContext& context) {
    auto* endpoint = new NX5plainEndpoint(context);
    auto made = endpointEvents::deletedOutsideItsEvents(endpoint, endpoint->m_inSocketEvent);
    made->m_self = made;
    made->m_address = address;
    made->m_peer = QHostAddress(address);
    made->m_peerText = made->m_peer.toString();
    return made;
}

std::shared_ptr<NX5plainEndpoint> NX5plainEndpoint::create(std::shared_ptr<endpointClient> client,
                                                           const QString& address, qint32 port,
                                                           TQnetContext& context) {
    auto made = make(address, context);
    made->m_client = std::move(client);
    made->m_port = port;
    made->m_bindAddress = context.bindAddress();
    return made;
}

std::shared_ptr<NX5plainEndpoint> NX5plainEndpoint::adopt(int descriptor, QSocketNotifier* readable,
                                                          const QString& peer,
                                                          std::weak_ptr<listenerClient> listener,
                                                          TQnetContext& context) {
    auto made = make(peer, context);
    made->m_listener = std::move(listener);
    made->m_fd = descriptor;
    made->m_state = State::connected;
    made->watchReading(readable);
    return made;
}

NX5plainEndpoint::NX5plainEndpoint(TQnetContext& context)
    : m_label(stringUtilities::doubleToString(context.myRandomGetter().getRandom(1000, 0))) {}

NX5plainEndpoint::~NX5plainEndpoint() {
    closeSocket();
}

QByteArray NX5plainEndpoint::Read(qint64 count) {
    if (count <= 0) {
        return QByteArray();
    }
    QByteArray part = m_in.first(qMin(count, m_in.size()));
    m_in.remove(0, part.size());
    if (m_readable && m_state == State::connected) {
        m_readable->setEnabled(true);
    }
    return part;
}

QByteArray NX5plainEndpoint::ReadAll() {
    return Read(m_in.size());
}

void NX5plainEndpoint::dowrite(const QByteArray& data) {
    if (m_ended || (m_state != State::connecting && m_state != State::connected)) {
        return;
    }
    m_out += data;
    if (m_state == State::connected && !data.isEmpty()) {
        sendNow();
        // Inside one of its socket's events the progress is reported as that event ends.
        if (m_inSocketEvent == 0) {
            wantWritable();
        }
    }
}

void NX5plainEndpoint::sendNow() {
    const ssize_t written = ::send(m_fd, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL);
    // A failure shows again when the socket turns writable, and ends the connection there.
    if (written > 0) {
        m_out.remove(0, written);
        m_sentUnreported += written;
    }
}

void NX5plainEndpoint::wantWritable() {
    if (!m_writable) {
        m_writable = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Write, this);
        connect(m_writable, &QSocketNotifier::activated, this, &NX5plainEndpoint::socketWritable);
    }
    m_writable->setEnabled(true);
}

void NX5plainEndpoint::open() {
    if (m_ended || m_state != State::idle) {
        return;
    }
    m_state = State::connecting;
    if (const qint32 failure = startConnecting(); failure != 0) {
        closeSocket();
        scheduleEnd(failure);
    }
}

// The connection's outcome comes with the socket turning writable, from the event loop even
// when it was made at once.
qint32 NX5plainEndpoint::startConnecting() {
    if (m_port <= 0 || m_port > 0xffff) {
        return socketError::unreachable;
    }
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return socketError::ofCreation(errno);
    }
    if (!isAny(m_bindAddress)) {
        const int yes = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const sockaddr_in from = socketAddress(m_bindAddress, 0);
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
            return socketError::ofBind(errno);
        }
    }
    const sockaddr_in to = socketAddress(m_peer, m_port);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
        errno != EINPROGRESS) {
        return socketError::ofConnect(errno);
    }
    m_writable = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Write, this);
    connect(m_writable, &QSocketNotifier::activated, this, &NX5plainEndpoint::socketWritable);
    return 0;
}

QString NX5plainEndpoint::getPrintableAddress() const {
    return getAddress();
}

qint64 NX5plainEndpoint::getSpaceInOutputBuffer() const {
    return getMaxSendSize();
}

qint64 NX5plainEndpoint::getAvailableDataLength() const {
    return m_in.size();
}

// What was queued goes out first; bytes not read yet are dropped with the close.
void NX5plainEndpoint::closeConnection() {
    if (m_state != State::connected || m_ended) {
        return;
    }
    m_in.clear();
    if (!m_out.isEmpty() || m_sentUnreported > 0) {
        m_closeWhenWritten = true;
        return;
    }
    closeSocket();
    scheduleEnd(socketError::closed);
}

void NX5plainEndpoint::setClient(std::shared_ptr<endpointClient> client) {
    m_client = std::move(client);
}

QString NX5plainEndpoint::getAddress() const {
    return m_state == State::connected ? m_peerText : m_address;
}

qint64 NX5plainEndpoint::getMaxSendSize() const {
    return NX5endpoint::maxSendSize;
}

void NX5plainEndpoint::abortConnection() {
    const bool wasRunning = !m_ended;
    m_ended = true;
    closeSocket();
    if (wasRunning) {
        markEnded();
    }
}

void NX5plainEndpoint::announce() {
    guarded("NX5endpoint:Connected", [this] {
        TQNlog(6, m_label + QStringLiteral(" NX5endpoint:connected"),
               QStringLiteral("connection requested from: ") + m_peerText);
        if (const auto listener = m_listener.lock()) {
            listener->listenerNewConnection(m_self.lock());
        }
    });
    // Bytes or a close that came while the connection waited for its turn show as the socket
    // being readable: no event of its own is needed.
}

void NX5plainEndpoint::setEndedHandler(std::function<void()> handler) {
    m_endedHandler = std::move(handler);
}

void NX5plainEndpoint::markEnded() {
    if (m_endedHandler) {
        std::exchange(m_endedHandler, nullptr)();
    }
}

void NX5plainEndpoint::socketWritable() {
    const endpointEvents::EventScope inEvent(m_inSocketEvent);
    if (m_ended) {
        return;
    }
    if (m_state == State::connecting) {
        connectionMade();
    }
    if (m_state == State::connected && !m_ended) {
        flush();
    }
}

void NX5plainEndpoint::connectionMade() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    if (error != 0) {
        closeSocket();
        scheduleEnd(socketError::ofConnect(error));
        return;
    }
    m_state = State::connected;
    watchReading(nullptr);
    guarded("NX5endpoint:Connected", [this] {
        const QString source = m_label + QStringLiteral(" NX5endpoint:connected");
        TQNlog(6, source, QStringLiteral("connected to: ") + m_peerText);
        if (const auto client = m_client) {
            client->endpointConnected(*this);
        } else {
            TQNlog(3, source, QStringLiteral("connected with nil client!!!"));
        }
    });
}

void NX5plainEndpoint::watchReading(QSocketNotifier* readable) {
    if (readable) {
        readable->disconnect();
        readable->setParent(this);
        m_readable = readable;
    } else {
        m_readable = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    }
    connect(m_readable, &QSocketNotifier::activated, this, &NX5plainEndpoint::socketReadable);
    m_readable->setEnabled(true);
}

// Writes what the socket takes; the rest waits for the socket to be writable again. The
// notifier stays on while the client queues more in answer to the progress.
void NX5plainEndpoint::flush() {
    if (!m_out.isEmpty()) {
        const ssize_t written = ::send(m_fd, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL);
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            closeSocket();
            scheduleEnd(socketError::closed);
            return;
        }
        if (written > 0) {
            m_out.remove(0, written);
            m_sentUnreported += written;
        }
    }
    reportSent();
    if (m_ended || m_state != State::connected) {
        return;
    }
    // What the client wrote in answer to the progress was written at once; its progress is
    // reported on the next turn.
    const bool unreported = m_sentUnreported > 0;
    if (m_closeWhenWritten && m_out.isEmpty() && !unreported) {
        closeSocket();
        scheduleEnd(socketError::closed);
        return;
    }
    m_writable->setEnabled(!m_out.isEmpty() || unreported);
}

void NX5plainEndpoint::reportSent() {
    const qint64 written = std::exchange(m_sentUnreported, 0);
    if (written <= 0) {
        return;
    }
    guarded("NX5endpoint:sendProgress", [this, written] {
        if (const auto client = m_client) {
            client->endpointSendProgress(written, m_out.size());
        }
    });
    if (!m_ended && m_out.isEmpty()) {
        guarded("NX5endpoint:sendComplete", [this] {
            if (const auto client = m_client) {
                client->endpointSendComplete(*this);
            }
        });
    }
}

void NX5plainEndpoint::socketReadable() {
    const endpointEvents::EventScope inEvent(m_inSocketEvent);
    if (m_ended || m_state != State::connected) {
        return;
    }
    bool over = false;
    const qsizetype before = m_in.size();
    while (m_in.size() < NX5endpoint::readBufferSize) {
        const qsizetype start = m_in.size();
        const qsizetype room = qMin<qsizetype>(kReadChunk, NX5endpoint::readBufferSize - start);
        m_in.resize(start + room);
        const ssize_t got = ::read(m_fd, m_in.data() + start, size_t(room));
        m_in.resize(start + qMax<ssize_t>(got, 0));
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            over = true;
        }
        if (got < room) {
            break; // nothing more for now; the end of the stream shows on the next event
        }
    }
    if (over) {
        // A peer that closed only its sending side still takes what was written for it.
        if (!m_out.isEmpty()) {
            sendNow();
        }
        closeSocket();
        scheduleEnd(socketError::closed);
    } else if (m_in.size() >= NX5endpoint::readBufferSize) {
        m_readable->setEnabled(false); // a reader that does not read holds the peer back
    }
    if (m_in.size() > before) {
        readArrived();
    }
    afterReadEvent();
}

// What the client wrote in answer went to the system at once: its progress is reported now, and
// a close asked for after it is made now, unless the socket did not take it all.
void NX5plainEndpoint::afterReadEvent() {
    if (m_ended || (m_sentUnreported == 0 && m_out.isEmpty())) {
        return;
    }
    const bool connected = m_state == State::connected;
    if (!connected || m_out.isEmpty()) {
        reportSent();
    }
    if (m_ended || !connected) {
        return;
    }
    if (!m_out.isEmpty() || m_sentUnreported > 0) {
        wantWritable(); // the rest, or what was written in answer to the progress
    } else if (m_closeWhenWritten) {
        closeSocket();
        scheduleEnd(socketError::closed);
    }
}

void NX5plainEndpoint::readArrived() {
    if (m_ended) {
        return;
    }
    guarded("NX5endpoint:DataAvailable", [this] {
        if (const auto client = m_client) {
            client->endpointDataAvailable(*this);
        } else {
            TQNlog(3, m_label + QStringLiteral(" NX5endpoint:dataAvailable"),
                   QStringLiteral("Data available with nil client!!!"));
        }
    });
}

// The notifiers stop before the descriptor closes; they go with the endpoint.
void NX5plainEndpoint::closeSocket() {
    if (m_state == State::connected || m_state == State::connecting) {
        m_state = State::closed;
    }
    if (m_writable) {
        m_writable->setEnabled(false);
    }
    if (m_readable) {
        m_readable->setEnabled(false);
    }
    if (m_fd >= 0) {
        ::close(std::exchange(m_fd, -1));
    }
}

void NX5plainEndpoint::scheduleEnd(qint32 code) {
    if (m_ended || m_endScheduled) {
        return;
    }
    m_endScheduled = true;
    QMetaObject::invokeMethod(
        this, [this, code] { end(code); }, Qt::QueuedConnection);
}

void NX5plainEndpoint::end(qint32 code) {
    if (m_ended) {
        return;
    }
    m_ended = true;
    // Its last owner may let go inside: the endpoint then goes when this call is over.
    const std::shared_ptr<NX5plainEndpoint> keep = m_self.lock();
    guarded("NX5endpoint:error",
            [this, code] { endpointEvents::reportEnd(*this, m_client, code, !m_in.isEmpty()); });
    markEnded();
}

template <class Action>
void NX5plainEndpoint::guarded(const char* location, Action&& action) {
    // Keeps the endpoint alive even when its last owner lets go inside the handler.
    const std::shared_ptr<NX5plainEndpoint> keep = m_self.lock();
    endpointEvents::guarded(action, [this, location](const std::exception& e) {
        // A failure while handling a peer's connection ends that connection, never the program.
        const QString where = m_label + u' ' + QLatin1String(location);
        endpointEvents::logFailure(e, where);
        if (!m_ended) {
            m_ended = true;
            closeSocket();
            endpointEvents::reportFailure(*this, m_client, where);
            markEnded();
        }
    });
}

} // namespace pax

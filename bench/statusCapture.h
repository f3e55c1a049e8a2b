#pragma once

// Catches what a real node sends to one peer, by standing in for that peer at an address of its
// own: each message is read to its end line and answered "+". The benchmarks replay the bytes
// from sender processes, so the receiver gets exactly what a running program sends.

#include "tests/roster/RosterNodesOnLoopback.h"

#include <QByteArray>
#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace pax::bench {

class statusCapture {
public:
    statusCapture(const char* address, quint16 port) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        inet_pton(AF_INET, address, &at.sin_addr);
        m_ready = ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                  ::listen(m_listener, 64) == 0;
    }
    ~statusCapture() {
        for (const Connection& connection : m_open) {
            ::close(connection.fd);
        }
        ::close(m_listener);
    }
    statusCapture(const statusCapture&) = delete;
    statusCapture& operator=(const statusCapture&) = delete;

    bool ready() const { return m_ready; }

    // Turns the event loop until a message holding marker arrived; its bytes, or empty after
    // the deadline. Other messages are answered and dropped.
    QByteArray next(const QByteArray& marker, int deadlineMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            pollfd listener{m_listener, POLLIN, 0};
            ::poll(&listener, 1, 1);
            int accepted = 0;
            while ((accepted = ::accept4(m_listener, nullptr, nullptr,
                                         SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                m_open.push_back({accepted, {}});
            }
            QByteArray caught;
            for (size_t i = 0; i < m_open.size();) {
                const QByteArray done = readMore(m_open[i]);
                if (done.isNull()) {
                    ++i;
                    continue;
                }
                ::close(m_open[i].fd);
                m_open.erase(m_open.begin() + std::ptrdiff_t(i));
                if (caught.isEmpty() && done.contains(marker)) {
                    caught = done;
                }
            }
            if (!caught.isEmpty()) {
                return caught;
            }
        }
        return {};
    }

private:
    struct Connection {
        int fd;
        QByteArray received;
    };

    // The whole message once it has arrived (answered); null while more is to come; empty when
    // the connection ended without one.
    static QByteArray readMore(Connection& connection) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(connection.fd, buffer, sizeof buffer)) > 0) {
            connection.received.append(buffer, n);
        }
        if (connection.received.endsWith("\r\n.\r\n")) {
            static const char reply[] = "+\r\n.\r\n";
            (void)!::write(connection.fd, reply, sizeof reply - 1);
            return connection.received;
        }
        return n == 0 || (n < 0 && errno != EAGAIN) ? QByteArray("") : QByteArray();
    }

    int m_listener = -1;
    bool m_ready = false;
    std::vector<Connection> m_open;
};

// A roster node whose one peer, Bob, is a capture: each change of its own status is caught as
// the bytes it sends him, for replaying to real receivers named Bob.
class statusSource {
public:
    statusSource(testing::RosterNodesOnLoopback& group, const QString& name, int host,
                 const char* captureAddress)
        : node(group.start(name, host)), m_capture(captureAddress, group.port) {
        node.node->destinationList()->addTCPIP(QStringLiteral("Bob"),
                                               QString::fromLatin1(captureAddress), true, QString(),
                                               QStringLiteral("2.0.1"), QString(), true);
    }

    bool ready() const { return m_capture.ready(); }

    // The bytes of the next change to status, dated a second after the last; empty when the
    // node sent none.
    QByteArray change(const QString& status, const QString& note) {
        node.context.fakeClock.advanceSeconds(1);
        node.changeOwnStatus(status, note);
        return m_capture.next("PXTstatus\r\ns" + status.toUtf8() + "\r\n");
    }

    testing::RosterNode& node;

private:
    statusCapture m_capture;
};

} // namespace pax::bench

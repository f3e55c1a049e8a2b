#pragma once

// Sending peers as processes of their own, so a receiver in the benchmark's process is measured
// alone and a burst comes from as many processes as peers, as on a network. The processes are
// forked before main, while the program is one thread with no Qt object: each waits on its own
// pipe for an address and a message, sends the message on one connection with POSIX sockets,
// reads the reply to its end and reports the time and whether the reply began with "+". A raw
// receiver (accept, read the message to its "." line, answer "+", close, with poll) is the
// baseline of the same work without storage.

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace pax::bench {

// Moves all size bytes through transfer (read or write); false at an end or a failure.
template <class Data, class Transfer>
bool whole(int fd, Data* data, size_t size, Transfer transfer) {
    auto* at = static_cast<std::conditional_t<std::is_const_v<Data>, const char, char>*>(data);
    while (size > 0) {
        const ssize_t n = transfer(fd, at, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        at += n;
        size -= size_t(n);
    }
    return true;
}
inline bool writeAll(int fd, const void* data, size_t size) {
    return whole(fd, data, size, ::write);
}
inline bool readAll(int fd, void* data, size_t size) {
    return whole(fd, data, size, ::read);
}

// Reads what arrived on a non-blocking socket into text; false once the peer ended or a read
// failed.
inline bool readArrived(int fd, std::string& text) {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, size_t(n));
    }
    return !(n == 0 || (n < 0 && errno != EAGAIN));
}

// Whether text ends with the end line of a message or a reply.
inline bool endsWithEndLine(const std::string& text) {
    const std::string end = "\r\n.\r\n";
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class senderProcesses {
public:
    struct Result {
        std::int32_t sender = -1;
        std::int32_t accepted = 0; // the reply began with "+"
        double microseconds = 0;   // from the connect to the reply's end
    };

    // Forks count senders; a sender gives up on a reply after timeoutSeconds.
    senderProcesses(int count, int timeoutSeconds) {
        std::signal(SIGPIPE, SIG_IGN);
        int results[2];
        if (::pipe2(results, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<int> commands;
        for (int i = 0; i < count; ++i) {
            int command[2];
            if (::pipe2(command, O_CLOEXEC) != 0) {
                return;
            }
            const pid_t child = ::fork();
            if (child == 0) {
                for (const int earlier : commands) {
                    ::close(earlier);
                }
                ::close(command[1]);
                ::close(results[0]);
                serve(i, command[0], results[1], timeoutSeconds);
                ::_exit(0);
            }
            ::close(command[0]);
            commands.push_back(command[1]);
            m_children.push_back(child);
        }
        ::close(results[1]);
        m_commands = std::move(commands);
        m_results = results[0];
        ::fcntl(m_results, F_SETFL, O_NONBLOCK);
    }
    ~senderProcesses() {
        for (const int command : m_commands) {
            ::close(command); // the sender sees the end and leaves
        }
        ::close(m_results);
    }
    senderProcesses(const senderProcesses&) = delete;
    senderProcesses& operator=(const senderProcesses&) = delete;

    int count() const { return int(m_commands.size()); }
    // The pipe the results arrive on, to watch with the event loop or poll.
    int resultPipe() const { return m_results; }

    // Has the sender send bytes to the address (dotted IPv4) and port, from its own address
    // from (a peer's, so that the receiver sees one connection per peer address).
    void send(int sender, const char* from, const char* address, quint16 port,
              const QByteArray& bytes) {
        Command command{};
        inet_pton(AF_INET, from, &command.from);
        inet_pton(AF_INET, address, &command.address);
        command.port = htons(port);
        command.length = std::int32_t(bytes.size());
        writeAll(m_commands[size_t(sender)], &command, sizeof command);
        writeAll(m_commands[size_t(sender)], bytes.constData(), size_t(bytes.size()));
    }

    // The next result, when one has arrived.
    std::optional<Result> take() {
        Result result;
        const ssize_t n = ::read(m_results, &result, sizeof result);
        return n == ssize_t(sizeof result) ? std::optional<Result>(result) : std::nullopt;
    }

private:
    struct Command {
        std::uint32_t from;
        std::uint32_t address;
        std::uint16_t port;
        std::int32_t length;
    };

    [[noreturn]] static void serve(int self, int commands, int results, int timeoutSeconds) {
        std::vector<char> message;
        Command command{};
        while (readAll(commands, &command, sizeof command)) {
            message.resize(size_t(command.length));
            if (!readAll(commands, message.data(), message.size())) {
                break;
            }
            const auto start = std::chrono::steady_clock::now();
            Result result;
            result.sender = self;
            result.accepted = exchange(command, message, timeoutSeconds) ? 1 : 0;
            result.microseconds =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
            writeAll(results, &result, sizeof result);
        }
        ::_exit(0);
    }

    static bool exchange(const Command& command, const std::vector<char>& message,
                         int timeoutSeconds) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval timeout{timeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        own.sin_addr.s_addr = command.from;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = command.address;
        to.sin_port = command.port;
        bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) == 0 &&
                  ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                  writeAll(fd, message.data(), message.size());
        // Read up to the reply's end line, then closed, as a node's sender does.
        std::string reply;
        char buffer[4096];
        ssize_t n = 0;
        const std::string end = "\r\n.\r\n";
        while (ok &&
               (reply.size() < end.size() ||
                reply.compare(reply.size() - end.size(), end.size(), end) != 0) &&
               (n = ::read(fd, buffer, sizeof buffer)) > 0) {
            reply.append(buffer, size_t(n));
        }
        ::close(fd);
        return ok && !reply.empty() && reply.front() == '+' && n >= 0;
    }

    std::vector<int> m_commands;
    std::vector<pid_t> m_children;
    int m_results = -1;
};

// Wakes the event loop for each report of the senders, and every 100 ms, while it lives, so a
// loop that waits for more events never sleeps past a result.
class senderWakeups {
public:
    explicit senderWakeups(const senderProcesses& senders)
        : m_reports(senders.resultPipe(), QSocketNotifier::Read) {
        m_tick.start(100);
    }

private:
    QSocketNotifier m_reports;
    QTimer m_tick;
};

// The baseline receiver: accepts, reads each message to its end line, answers "+" and closes,
// in one thread with poll, as a plain server would.
class rawReceiver {
public:
    explicit rawReceiver(const char* address) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, address, &at.sin_addr);
        socklen_t length = sizeof at;
        m_ready = ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), length) == 0 &&
                  ::listen(m_listener, 1024) == 0 &&
                  ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &length) == 0;
        m_port = ntohs(at.sin_port);
    }
    ~rawReceiver() { ::close(m_listener); }
    rawReceiver(const rawReceiver&) = delete;
    rawReceiver& operator=(const rawReceiver&) = delete;

    bool ready() const { return m_ready; }
    quint16 port() const { return m_port; }

    // Serves until the senders reported count results (collected into results); false after
    // the deadline.
    bool serve(senderProcesses& senders, int count, std::vector<senderProcesses::Result>& results,
               int deadlineMs = 30000) {
        std::vector<Connection> open;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        while (int(results.size()) < count) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}, {senders.resultPipe(), POLLIN, 0}};
            for (const Connection& connection : open) {
                watched.push_back({connection.fd, POLLIN, 0});
            }
            ::poll(watched.data(), watched.size(), 100);
            int accepted = 0;
            while ((accepted = ::accept4(m_listener, nullptr, nullptr,
                                         SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                open.push_back({accepted, {}});
            }
            for (size_t i = 0; i < open.size();) {
                if (readMore(open[i])) {
                    ++i;
                } else {
                    ::close(open[i].fd);
                    open.erase(open.begin() + std::ptrdiff_t(i));
                }
            }
            while (const auto result = senders.take()) {
                results.push_back(*result);
            }
        }
        for (const Connection& connection : open) {
            ::close(connection.fd);
        }
        return true;
    }

private:
    struct Connection {
        int fd;
        std::string received;
    };

    // Reads what arrived; false once the message was answered (or the connection failed).
    static bool readMore(Connection& connection) {
        if (!readArrived(connection.fd, connection.received)) {
            return false;
        }
        if (endsWithEndLine(connection.received)) {
            static const char reply[] = "+\r\n.\r\n";
            (void)!::write(connection.fd, reply, sizeof reply - 1);
            return false;
        }
        return true;
    }

    int m_listener = -1;
    bool m_ready = false;
    quint16 m_port = 0;
};

} // namespace pax::bench

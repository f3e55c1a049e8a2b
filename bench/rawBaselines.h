#pragma once

// The raw baselines the network benchmarks are measured against: the same exchange done with
// nothing but POSIX sockets and, for the encrypted one, libsodium's sealing called directly.
// Everything runs in the calling thread: the system finishes a connection on a listening socket
// by itself, so one thread can play both sides in turn.

#include <QByteArray>

#include <sodium.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace pax::bench {

// The median of the samples (the vector is reordered); 0 when there are none.
inline double median(std::vector<double>& samples) {
    if (samples.empty()) {
        return 0;
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

inline double microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

// How many a second, when count took that many microseconds; 0 when nothing was timed.
inline double perSecond(double count, double microseconds) {
    return microseconds > 0 ? count * 1e6 / microseconds : 0;
}

// libsodium's sealing under a random key of its own, as the raw baselines use it.
class RawSeal {
public:
    RawSeal() {
        m_ready = sodium_init() >= 0;
        randombytes_buf(m_key.data(), m_key.size());
    }
    // False when libsodium could not start.
    bool ready() const { return m_ready; }

    QByteArray seal(const QByteArray& plain) const {
        constexpr int nonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
        QByteArray out(nonce + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES,
                       Qt::Uninitialized);
        auto* bytes = reinterpret_cast<unsigned char*>(out.data());
        randombytes_buf(bytes, nonce);
        crypto_aead_xchacha20poly1305_ietf_encrypt(
            bytes + nonce, nullptr, reinterpret_cast<const unsigned char*>(plain.constData()),
            size_t(plain.size()), nullptr, 0, nullptr, bytes, m_key.data());
        return out;
    }

    // Whether the sealed bytes open to plainSize bytes.
    bool opens(const QByteArray& sealedBytes, qsizetype plainSize) {
        constexpr int nonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
        m_plain.resize(plainSize);
        const auto* in = reinterpret_cast<const unsigned char*>(sealedBytes.constData());
        return crypto_aead_xchacha20poly1305_ietf_decrypt(
                   reinterpret_cast<unsigned char*>(m_plain.data()), nullptr, nullptr, in + nonce,
                   size_t(sealedBytes.size() - nonce), nullptr, 0, in, m_key.data()) == 0;
    }

private:
    bool m_ready = false;
    std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES> m_key{};
    QByteArray m_plain;
};

// One message per connection: the client connects, writes the message and waits for the reply;
// the server accepts, reads the message to its end, writes the reply and closes; the client
// reads to the end and closes. With a key, the message travels sealed and the server opens it.
class RawExchange {
public:
    explicit RawExchange(const char* serverAddress) {
        m_ready = sodium_init() >= 0;
        m_address.sin_family = AF_INET;
        inet_pton(AF_INET, serverAddress, &m_address.sin_addr);
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        socklen_t length = sizeof m_address;
        m_ready = m_ready &&
                  bind(m_listener, reinterpret_cast<sockaddr*>(&m_address), length) == 0 &&
                  listen(m_listener, 1024) == 0 &&
                  getsockname(m_listener, reinterpret_cast<sockaddr*>(&m_address), &length) == 0;
    }
    ~RawExchange() { close(m_listener); }
    RawExchange(const RawExchange&) = delete;
    RawExchange& operator=(const RawExchange&) = delete;

    // One whole exchange; false when any step failed.
    bool run(const QByteArray& message, const QByteArray& reply, bool sealed) {
        if (!m_ready) {
            return false;
        }
        const int client = socket(AF_INET, SOCK_STREAM, 0);
        bool ok =
            connect(client, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) == 0;
        const QByteArray wire = sealed ? m_seal.seal(message) : message;
        ok = ok && writeAll(client, wire);
        const int server = ok ? accept(m_listener, nullptr, nullptr) : -1;
        ok = server >= 0 && readExactly(server, wire.size()) &&
             (!sealed || m_seal.opens(m_received, message.size())) && writeAll(server, reply);
        if (server >= 0) {
            close(server);
        }
        ok = ok && readToEnd(client) == reply.size();
        close(client);
        return ok;
    }

private:
    static bool writeAll(int fd, const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0) {
                return false;
            }
            done += n;
        }
        return true;
    }

    bool readExactly(int fd, qsizetype count) {
        m_received.resize(count);
        qsizetype done = 0;
        while (done < count) {
            const ssize_t n = read(fd, m_received.data() + done, size_t(count - done));
            if (n <= 0) {
                return false;
            }
            done += n;
        }
        return true;
    }

    static qsizetype readToEnd(int fd) {
        std::array<char, 4096> buffer{};
        qsizetype total = 0;
        ssize_t n = 0;
        while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
            total += n;
        }
        return n == 0 ? total : -1;
    }

    sockaddr_in m_address{};
    int m_listener = -1;
    bool m_ready = false;
    RawSeal m_seal;
    QByteArray m_received;
};

} // namespace pax::bench

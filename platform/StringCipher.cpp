#include "platform/StringCipher.h"

#include <QHash>

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace pax::StringCipher {

namespace {

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;
constexpr int kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// Fixed so that every node derives the same key from the same pass phrase.
constexpr unsigned char kSalt[crypto_pwhash_SALTBYTES] = {'P', 'a', 'x', 't', 'e', 'l', 'l', '.',
                                                          'n', 'e', 't', 'P', 'a', 's', 's', '2'};

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

// The cache is keyed by a hash of the pass phrase, so the phrase itself is not kept in memory.
QByteArray cacheKeyOf(const QByteArray& phrase) {
    QByteArray digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char*>(phrase.constData()),
                       size_t(phrase.size()), nullptr, 0);
    return digest;
}

const Key& derivedKeyFor(const QString& passPhrase) {
    static QHash<QByteArray, Key> cache;
    const QByteArray phrase = passPhrase.toUtf8();
    const QByteArray id = cacheKeyOf(phrase);
    auto found = cache.find(id);
    if (found != cache.end()) {
        return *found;
    }
    Key key{};
    if (crypto_pwhash(key.data(), key.size(), phrase.constData(), size_t(phrase.size()), kSalt,
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("out of memory while deriving a key");
    }
    return *cache.insert(id, key);
}

// A connection seals every piece under the same pass phrase: the last one is remembered as the
// caller's own text (shared, not copied) beside a copy of its key, so a run of pieces skips
// hashing it again.
const Key& keyFor(const QString& passPhrase) {
    static QString lastPhrase;
    static Key lastKey{};
    static bool remembered = false;
    if (!remembered || passPhrase != lastPhrase) {
        lastKey = derivedKeyFor(passPhrase);
        lastPhrase = passPhrase;
        remembered = true;
    }
    return lastKey;
}

const unsigned char* bytesOf(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

QByteArray Encrypt(const QByteArray& data, const QString& passPhrase, int offset) {
    Q_UNUSED(offset);
    ensureSodium();
    const Key& key = keyFor(passPhrase);
    QByteArray sealed(kNonceBytes + data.size() + kTagBytes, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, kNonceBytes);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + kNonceBytes, &written, bytesOf(data),
                                               size_t(data.size()), nullptr, 0, nullptr, out,
                                               key.data());
    sealed.resize(kNonceBytes + qsizetype(written));
    return sealed;
}

QByteArray Decrypt(const QByteArray& data, const QString& passPhrase, int offset, bool* ok) {
    Q_UNUSED(offset);
    if (ok) {
        *ok = false;
    }
    if (data.size() < kNonceBytes + kTagBytes) {
        return QByteArray();
    }
    ensureSodium();
    const Key& key = keyFor(passPhrase);
    const unsigned char* in = bytesOf(data);
    QByteArray plain(data.size() - kNonceBytes - kTagBytes, Qt::Uninitialized);
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &written, nullptr, in + kNonceBytes,
            size_t(data.size() - kNonceBytes), nullptr, 0, in, key.data()) != 0) {
        return QByteArray();
    }
    plain.resize(qsizetype(written));
    if (ok) {
        *ok = true;
    }
    return plain;
}

} // namespace pax::StringCipher

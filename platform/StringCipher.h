#pragma once

#include <QByteArray>
#include <QString>

namespace pax::StringCipher {

// The string cipher of settings files and connections. Encrypt gives a 24-byte random nonce and
// the XChaCha20-Poly1305 sealing of data under a key derived from the pass phrase (Argon2id with
// the system's fixed salt, so every node derives the same key). Keys are cached per pass phrase
// for the run: only the first use of a pass phrase pays for the derivation.
// offset is always 0 in this system and is accepted for the callers' sake.
QByteArray Encrypt(const QByteArray& data, const QString& passPhrase, int offset = 0);

// The plain bytes, or an empty result with *ok false when the bytes were not sealed under this
// pass phrase or were altered. Never returns garbage.
QByteArray Decrypt(const QByteArray& data, const QString& passPhrase, int offset = 0,
                   bool* ok = nullptr);

} // namespace pax::StringCipher

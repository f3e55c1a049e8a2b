#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pax {

// A connection cipher: each block is encrypted on its own and framed as its decimal byte length,
// "." and the encrypted bytes. The base is the identity cipher. A crypter keeps no state between
// calls, so one object serves every connection of a node.
class TQencryption {
public:
    virtual ~TQencryption() = default;

    virtual QByteArray encryptBlock(const QByteArray& plain) const;
    // The plain bytes of one block, or nothing when the block does not authenticate: a wrong
    // pass phrase or altered bytes never yield bytes.
    virtual std::optional<QByteArray> decryptBlock(const QByteArray& cipher) const;
    // The name of the cipher in the connection header; never holds "~".
    virtual QString type() const;

    // Complete framed blocks of plain. Plain longer than maxPlainPiece goes out as several
    // blocks, so that no block passes the limit receivers enforce.
    QByteArray encryptForSend(const QByteArray& plain) const;

    // The handshake check text, the same in every node.
    static QByteArray checkText();

    // Receivers refuse a block whose encrypted length is above maxBlockBytes.
    static constexpr qsizetype maxBlockBytes = 16 * 1024 * 1024;
    static constexpr qsizetype maxPlainPiece = 8 * 1024 * 1024;
    // Digits of a block length at most, as the wire allows.
    static constexpr qsizetype maxLengthDigits = 10;
};

} // namespace pax

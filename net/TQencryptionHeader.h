#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace pax {

class TQencryption;
class TQnodeServices;

// The opening of an encrypted connection: "~", the crypter's type, "~", then one framed block
// holding the encrypted check text. Sizes are bounded, so a header that cannot complete within
// them is refused instead of being waited for without end.
class TQencryptionHeader {
public:
    struct Parsed {
        enum class State { Incomplete, Complete, Malformed };
        State state = State::Incomplete;
        QString type;          // between the two "~"
        QByteArray checkBlock; // the encrypted check text
        qsizetype length = 0;  // bytes of the header and the check block together
    };

    static QByteArray build(const TQencryption& crypter);

    // Reads a header at the start of bytes, which must start with "~".
    static Parsed parse(const QByteArray& bytes);

    // The node's side of the handshake on the bytes received so far. 0 while more bytes are
    // needed. Otherwise the count of bytes the header took, with the crypter (error empty) or
    // without one and the reason to refuse the connection in error. The node's own crypter is used
    // whatever type the header names; a node without one asks its client for a crypter of that
    // type and keeps it only when the check block decrypts with it.
    static qsizetype getCrypter(TQnodeServices& node, const QByteArray& header,
                                std::shared_ptr<TQencryption>& crypter, QString& error);

    static constexpr qsizetype maxTypeBytes = 64;
    static constexpr qsizetype maxCheckBlockBytes = 4096;
};

} // namespace pax

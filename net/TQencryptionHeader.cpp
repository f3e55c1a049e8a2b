/*
 * Builds and checks the opening of an encrypted connection. parse only measures and cuts the bytes
 * and touches no node; getCrypter acts on its result, picks a crypter through chooseCrypter and
 * lets it decrypt the check block. The node's crypter is set only after that check, so a failed
 * handshake leaves the node as it was.
 */
#include "net/TQencryptionHeader.h"

#include "net/TQencryption.h"
#include "net/TQnodeClient.h"
#include "net/TQnodeServices.h"
#include "net/TQwireText.h"

namespace pax {

namespace {

using State = TQencryptionHeader::Parsed::State;

TQencryptionHeader::Parsed withState(State state) {
    TQencryptionHeader::Parsed parsed;
    parsed.state = state;
    return parsed;
}

// The node's own crypter, else a new one of the type from the node's client (not kept yet).
std::shared_ptr<TQencryption> chooseCrypter(TQnodeServices& node, const QString& type,
                                            QString& error) {
    if (auto own = node.crypter()) {
        return own;
    }
    QString reason;
    TQnodeClient* client = node.nodeClient();
    auto made = client ? client->TQnodeClientMakeCrypter(type, reason) : nullptr;
    if (!made) {
        error =
            reason.isEmpty() ? QStringLiteral("unknown error while creating decrypter") : reason;
    }
    return made;
}

} // namespace

QByteArray TQencryptionHeader::build(const TQencryption& crypter) {
    // The type must hold no "~", since parse ends it at the second one. The check text fits in a
    // single block, and parse reads just one.
    return '~' + crypter.type().toUtf8() + '~' + crypter.encryptForSend(TQencryption::checkText());
}

TQencryptionHeader::Parsed TQencryptionHeader::parse(const QByteArray& bytes) {
    if (!bytes.startsWith('~')) {
        return withState(State::Malformed);
    }
    const qsizetype typeEnd = bytes.indexOf('~', 1);
    if (typeEnd < 0) {
        // Without a second "~" the type may still be growing: 65 bytes, the "~" and 64 of type,
        // are worth waiting on, while 66 are refused.
        return withState(bytes.size() - 1 > maxTypeBytes ? State::Malformed : State::Incomplete);
    }
    if (typeEnd - 1 > maxTypeBytes) {
        return withState(State::Malformed);
    }
    qsizetype blockLength = 0;
    qsizetype prefixLength = 0;
    switch (TQwireText::readBlockPrefix(bytes, typeEnd + 1, blockLength, prefixLength)) {
    case TQwireText::Prefix::Incomplete:
        return withState(State::Incomplete);
    case TQwireText::Prefix::Malformed:
        return withState(State::Malformed);
    case TQwireText::Prefix::Complete:
        break;
    }
    // Tested before the wait for the block's bytes, so an oversized length is refused at once
    // instead of being buffered.
    if (blockLength > maxCheckBlockBytes) {
        return withState(State::Malformed);
    }
    // For "~std~40." typeEnd is 4 and the prefix "40." takes 3 bytes, so the block starts at 8 and
    // the whole header is 48 bytes long.
    const qsizetype blockStart = typeEnd + 1 + prefixLength;
    if (bytes.size() < blockStart + blockLength) {
        return withState(State::Incomplete);
    }
    Parsed parsed;
    parsed.state = State::Complete;
    parsed.type = QString::fromUtf8(bytes.sliced(1, typeEnd - 1));
    parsed.checkBlock = bytes.sliced(blockStart, blockLength);
    parsed.length = blockStart + blockLength;
    return parsed;
}

qsizetype TQencryptionHeader::getCrypter(TQnodeServices& node, const QByteArray& header,
                                         std::shared_ptr<TQencryption>& crypter, QString& error) {
    crypter = nullptr;
    const Parsed parsed = parse(header);
    if (parsed.state == State::Incomplete) {
        return 0;
    }
    if (parsed.state == State::Malformed) {
        error = QStringLiteral("bad cryptformat");
        return header.size();
    }
    const auto chosen = chooseCrypter(node, parsed.type, error);
    if (!chosen) {
        return parsed.length;
    }
    const auto check = chosen->decryptBlock(parsed.checkBlock);
    if (check && *check == TQencryption::checkText()) {
        // Only a peer that proved the pass phrase switches a plain node to encryption: a forged
        // header must not make it refuse every plain peer.
        if (node.crypter() != chosen) {
            node.setCrypter(chosen);
        }
        crypter = chosen;
        // An empty error marks success, so text left in the caller's string must go.
        error.clear();
    } else {
        error = QStringLiteral("unable to decrypt test string");
    }
    return parsed.length;
}

} // namespace pax

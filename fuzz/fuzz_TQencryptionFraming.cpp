// Feeds arbitrary bytes to the connection header reader and the block reader, whole and in pieces.
// Readers never hold more than one block, and the same bytes framed as blocks read back unchanged.

#include "net/TQblockReader.h"
#include "net/TQencryption.h"
#include "net/TQencryptionHeader.h"
#include "tests/net/FakeNode.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace pax;

const auto g_identity = std::make_shared<TQencryption>();

// Reads the stream in pieces of the given size; false when a reader broke a promise.
bool readInPieces(const QByteArray& stream, qsizetype piece, QByteArray& plain, bool& failed) {
    TQblockReader reader(g_identity);
    failed = false;
    for (qsizetype at = 0; at < stream.size() && !failed; at += piece) {
        reader.append(stream.mid(at, piece));
        QByteArray block;
        for (auto result = reader.next(block); result != TQblockReader::Result::NeedMore;
             result = reader.next(block)) {
            if (result == TQblockReader::Result::Failed) {
                failed = true;
                break;
            }
            plain += block;
        }
        if (reader.buffered() > TQencryption::maxBlockBytes + piece + 11) {
            return false;
        }
    }
    return true;
}

void checkHeader(const QByteArray& bytes) {
    testing::FakeNode node;
    node.nodeCrypter = g_identity;
    std::shared_ptr<TQencryption> crypter;
    QString error;
    const qsizetype used = TQencryptionHeader::getCrypter(node, '~' + bytes, crypter, error);
    if (used < 0 || used > bytes.size() + 1 || (used > 0 && !crypter && error.isEmpty())) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkHeader(bytes);

    const qsizetype piece = bytes.isEmpty() ? 1 : 1 + uchar(bytes.front()) % 7;
    QByteArray plain;
    bool failed = false;
    if (!readInPieces(bytes, piece, plain, failed)) {
        std::abort();
    }

    QByteArray framed;
    for (qsizetype at = 0; at < bytes.size(); at += 5) {
        framed += g_identity->encryptForSend(bytes.mid(at, 5));
    }
    QByteArray roundTrip;
    if (!readInPieces(framed, piece, roundTrip, failed) || failed || roundTrip != bytes) {
        std::abort();
    }
    return 0;
}

// Feeds arbitrary bytes to a receive connection, whole and in pieces, at a node with or without a
// crypter of its own. The first byte chooses the node and the piece size. Whatever arrives, at
// most one reply is written and it is well formed, the pieces give the same reply, message and
// recorded sender as the whole, memory stays within the limits, and no bundle file is left behind
// by a message that never reached the node.

#include "core/randomGetter.h"
#include "net/TQconnQueue.h"
#include "net/TQreceiveConn.h"
#include "tests/net/FakeEndpoint.h"
#include "tests/net/FakeNode.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace pax;

struct Outcome {
    QList<QByteArray> replies;
    QString message; // the handed-over message's stored form; "" when none
    QStringList sightings;
};

void check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

Outcome receive(const QByteArray& bytes, qsizetype piece, bool nodeEncrypts,
                const QString& attachments) {
    testing::FakeDirectory directory;
    testing::FakeNode node;
    node.directory = &directory;
    node.attachments = attachments;
    if (nodeEncrypts) {
        node.nodeCrypter = std::make_shared<TQencryption>();
    }
    TQreceiveOptions options;
    options.headerDeadlineMilliseconds = 0;
    options.limits.maxLine = 4096;
    options.limits.maxMessage = 65536;
    options.limits.maxBundle = 65536;
    randomGetter random(1);
    const auto peer = std::make_shared<testing::FakeEndpoint>();
    auto conn = TQreceiveConn::create(peer, std::make_shared<TQconnQueue>(), node, random, options);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        peer->deliver(bytes.mid(at, piece));
    }
    peer->close();
    conn.reset();

    Outcome outcome{peer->writes, QString(), QStringList()};
    for (const auto& seen : directory.sightings) {
        outcome.sightings.append(seen.name + u'|' + seen.version + u'|' + seen.flags);
    }
    check(node.handled.size() <= 1);
    if (!node.handled.empty()) {
        outcome.message = node.handled.front()->serialize();
        node.handled.front()->deleteAttachments();
    }
    check(QDir(attachments).entryList(QDir::Files | QDir::Hidden).isEmpty());
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // Bundles are written and synced to disk as a real node does: in memory (tmpfs) where the
    // system has it, so a sync costs nothing and the target runs thousands of inputs a second.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/fuzz_TQreceiveConn-XXXXXX")
                                    : QDir::tempPath() +
                                          QStringLiteral("/fuzz_TQreceiveConn-XXXXXX"));
    const QString attachments = folder.filePath(QStringLiteral("attachments"));
    const uchar control = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const bool nodeEncrypts = control & 1;
    const qsizetype piece = 1 + (control >> 1) % 16;

    const Outcome whole =
        receive(bytes, qMax<qsizetype>(bytes.size(), 1), nodeEncrypts, attachments);
    check(whole.replies.size() <= 1);
    if (!whole.replies.isEmpty()) {
        const QByteArray& reply = whole.replies.front();
        check((reply.startsWith("+\r\n") || reply.startsWith("- ")) && reply.endsWith("\r\n.\r\n"));
    }
    const Outcome pieces = receive(bytes, piece, nodeEncrypts, attachments);
    check(pieces.replies == whole.replies);
    check(pieces.message == whole.message);
    check(pieces.sightings == whole.sightings);
    return 0;
}

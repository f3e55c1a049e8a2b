/*
 * Creates test files with both forks, Finder info and a comment, reads them back, and drains
 * encoders. Failures are recorded as EXPECT failures in the calling test, not returned.
 */
#include "MacFileFixture.h"

#include "platform/macfile/MacResult.h"

#include <QFile>

namespace pax {

QByteArray pattern(qint64 length, int seed) {
    QByteArray bytes(length, '\0');
    for (qint64 i = 0; i < length; ++i) {
        // The i / 251 term keeps the bytes from repeating every 256: with seed 0, byte 0 is 0 and
        // byte 256 is 1, so a shifted or repeated block shows. Different seeds tell the forks
        // apart.
        bytes[i] = static_cast<char>((i * 31 + i / 251 + seed) & 0xff);
    }
    return bytes;
}

QString MacFileFixture::writeMacFile(const QString& name, const MacFileContents& contents) {
    const QString file = path(name);
    QFile data(file);
    EXPECT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(contents.data);
    // Flushes the data fork before the file is opened again through m_files.
    data.close();
    std::unique_ptr<OpenFork> fork;
    EXPECT_EQ(m_files.openFork(file, Fork::Resource, ForkAccess::Write, &fork), macResult::noErr);
    EXPECT_EQ(fork->write(contents.resource.constData(), contents.resource.size()),
              macResult::noErr);
    EXPECT_EQ(fork->close(), macResult::noErr);
    EXPECT_EQ(m_files.writeInfo(file, contents.info), macResult::noErr);
    EXPECT_EQ(m_files.writeComment(file, contents.comment), macResult::noErr);
    return file;
}

MacFileContents MacFileFixture::readMacFile(const QString& file) {
    MacFileContents contents;
    EXPECT_EQ(m_files.readInfo(file, &contents.info), macResult::noErr);
    EXPECT_EQ(m_files.readComment(file, &contents.comment), macResult::noErr);
    for (auto [which, bytes] :
         {std::pair{Fork::Data, &contents.data}, std::pair{Fork::Resource, &contents.resource}}) {
        std::unique_ptr<OpenFork> fork;
        EXPECT_EQ(m_files.openFork(file, which, ForkAccess::Read, &fork), macResult::noErr);
        bytes->resize(fork ? fork->size() : 0);
        qint64 delivered = 0;
        if (fork && !bytes->isEmpty()) {
            fork->read(bytes->data(), bytes->size(), &delivered);
        }
        // Keeps only the bytes really delivered, so a short read shows up as a difference in the
        // caller's comparison.
        bytes->truncate(delivered);
    }
    return contents;
}

QByteArray MacFileFixture::encodeAll(MacBinaryStream& stream, qint32 count,
                                     QList<qint64>* chunkSizes) {
    QByteArray all;
    // A bound on the calls, so a stream that never ends fails the test instead of hanging it.
    for (int calls = 0; !stream.EndOfFile() && calls < 1'000'000; ++calls) {
        const QByteArray chunk = stream.Encode(count);
        if (chunkSizes != nullptr) {
            chunkSizes->append(chunk.size());
        }
        all += chunk;
    }
    // Also catches a loop that ended at the call limit.
    EXPECT_TRUE(stream.EndOfFile());
    return all;
}

} // namespace pax

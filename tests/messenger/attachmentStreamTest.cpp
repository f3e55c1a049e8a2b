/*
 * Writes attachment bundles to disk, plain and compressed, and reads them back through the same
 * stream class, which is opened for either writing or reading. Positions count the bytes before
 * compression, so one noted while writing can be sought when reading. The later tests cover the
 * copying of data into a bundle with progress, and the naming of bundles and their unpack folders.
 */
#include "messenger/attachmentStream.h"
#include "core/Exceptions.h"
#include "messenger/copyStreamData.h"
#include "net/TQtransferProgress.h"
#include "net/attachmentsStuff.h"
#include "net/progress.h"
#include "platform/Files.h"
#include "tests/messenger/AttachmentFiles.h"
#include "tests/net/ProgressFakes.h"
#include "tests/support/FakeClock.h"

#include <QBuffer>

namespace pax {
namespace {

using testing::AttachmentFolder;

// A source that notes the size of every read asked of it.
class RecordingSource : public QBuffer {
public:
    QList<qint64> reads;

protected:
    // QBuffer opens unbuffered, so the sizes noted are those the copying code asked for and not a
    // read-ahead by Qt.
    qint64 readData(char* data, qint64 maxSize) override {
        reads.append(maxSize);
        return QBuffer::readData(data, maxSize);
    }
};

class AttachmentStreamTest : public AttachmentFolder {};

TEST_F(AttachmentStreamTest, APlainStreamCountsItsBytesAndReadsFromAnyPosition) {
    const QString bundle = path("plain");
    {
        attachmentStream out(bundle, false, true);
        EXPECT_EQ(out.getPosition(), 0);
        out.write(bytes(10));
        EXPECT_EQ(out.getPosition(), 10);
        out.write(bytes(5, 10));
        EXPECT_EQ(out.getPosition(), 15);
        // Using the stream against its direction throws, and it can still be closed normally
        // afterwards.
        EXPECT_THROW(out.read(1), IOException);
        out.close();
    }
    // Qt gives owner, user, group and other one hex digit each. The mask drops the owner digit,
    // and what is left must show no rights for group or other.
    EXPECT_EQ(QFile(bundle).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    attachmentStream in(bundle, false, false);
    in.setPosition(7);
    // From position 7 just 8 of the 15 bytes remain, so a larger request is cut short. At the end
    // a read gives an empty result and does not throw.
    EXPECT_EQ(in.read(100), bytes(15).mid(7));
    EXPECT_EQ(in.read(100), QByteArray());
    EXPECT_THROW(in.write("x"), IOException);
}

TEST_F(AttachmentStreamTest, ACompressedStreamSeeksToWrittenPositionsEitherWay) {
    const QString bundle = path("zipped");
    const QByteArray first = bytes(100000);
    const QByteArray second = bytes(70001, 3);
    qint64 secondAt = 0;
    {
        attachmentStream out(bundle, true, true);
        out.write(first);
        secondAt = out.getPosition();
        out.write(second);
        EXPECT_EQ(out.getPosition(), first.size() + second.size());
        out.close();
    }
    // The file is smaller than the first block alone, which shows that the data really was
    // compressed.
    EXPECT_LT(QFileInfo(bundle).size(), first.size());
    attachmentStream in(bundle, true, false);
    in.setPosition(secondAt);
    EXPECT_EQ(in.getPosition(), secondAt);
    EXPECT_EQ(in.read(second.size() + 10), second);
    // Seeks backwards, after the read above has gone through to the end of the data.
    in.setPosition(50);
    EXPECT_EQ(in.read(20), first.mid(50, 20));
    EXPECT_THROW(in.write("x"), IOException);
}

TEST_F(AttachmentStreamTest, ADamagedCompressedBundleGivesFewerBytesAndEnds) {
    const QString bundle = path("zipped");
    {
        attachmentStream out(bundle, true, true);
        out.write(bytes(300000));
        out.close();
    }
    const QByteArray whole = contents(bundle);
    // A bundle cut in half, one that was never compressed data, and an empty one. What can be read
    // must be a true beginning of the original, without an exception.
    const QList<QByteArray> damaged = {whole.left(whole.size() / 2), QByteArray(5000, 'x'),
                                       QByteArray()};
    for (const QByteArray& broken : damaged) {
        QFile out(bundle);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(broken);
        out.close();
        attachmentStream in(bundle, true, false);
        const QByteArray read = in.read(400000);
        EXPECT_LT(read.size(), 300000);
        EXPECT_EQ(read, bytes(read.size()));
        // Seeking past the point where the data breaks off is allowed; the read after it just
        // finds nothing.
        in.setPosition(290000);
        EXPECT_EQ(in.read(10), QByteArray());
    }
}

// The constructor does not throw for a missing file or folder, so a caller has to ask isOpen() or
// be ready for the exception on first use.
TEST_F(AttachmentStreamTest, AStreamThatDidNotOpenFailsItsFirstUse) {
    for (const bool compressed : {false, true}) {
        attachmentStream in(path("absent"), compressed, false);
        EXPECT_FALSE(in.isOpen());
        EXPECT_THROW(in.read(1), IOException);
        attachmentStream out(path("no/such/folder/x"), compressed, true);
        EXPECT_THROW(out.write("x"), IOException);
    }
}

TEST_F(AttachmentStreamTest, DataIsCopiedInPiecesAndProgressAdvancesByTheBytesCopied) {
    FakeBar bar;
    FakeCaption caption;
    TQtransferProgress transfers(std::make_unique<progress>(nullptr, 10, &bar), &caption);
    transfers.addItem("b", 200000, 60000);
    const QByteArray data = bytes(70000);
    // Pieces are at most 32000 bytes: 70000 is read as 32000, 32000 and 6000. A length of exactly
    // 32000 causes no extra read, and zero or a negative length reads nothing and returns 0.
    const QList<std::pair<qint64, QList<qint64>>> cases = {
        {70000, {32000, 32000, 6000}}, {0, {}}, {-5, {}}, {32000, {32000}}};
    for (const auto& [length, reads] : cases) {
        RecordingSource source;
        source.setData(data);
        source.open(QIODevice::ReadOnly);
        // The cases share one progress item, whose count keeps growing, so each is measured by the
        // difference.
        const qint64 sentBefore = transfers.sent();
        // The same path is used each time, so opening for writing has to empty the file: the case
        // of length 0 follows one that left 70000 bytes.
        attachmentStream out(path("copy"), false, true);
        EXPECT_EQ(attachmentsStuff::copyStreamData(source, out, length, "b", &transfers),
                  std::max<qint64>(length, 0));
        out.close();
        EXPECT_EQ(source.reads, reads) << length;
        EXPECT_EQ(transfers.sent() - sentBefore, std::max<qint64>(length, 0));
        EXPECT_EQ(contents(path("copy")), data.left(std::max<qint64>(length, 0)));
    }
    RecordingSource shortSource;
    shortSource.setData(bytes(1000));
    shortSource.open(QIODevice::ReadOnly);
    attachmentStream out(path("copy"), false, true);
    // A source that ends early ends the copy too, and the result tells how much arrived. Progress
    // may be null.
    EXPECT_EQ(attachmentsStuff::copyStreamData(shortSource, out, 70000, "b", nullptr), 1000);
}

TEST_F(AttachmentStreamTest, NewBundlesGetNamesOfTheirOwnAndAnUnpackFolderBeside) {
    FakeClock clock;
    const QString attachments = path("attachments");
    const QString first =
        attachmentsStuff::TQNmakeAttachmentsFile(attachments, clock, *defaultFiles());
    ASSERT_TRUE(QDir(attachments).exists());
    // The call above creates the folder but not the bundle, just its name. The file is made here
    // so that the second call finds the name taken, with the clock not advanced in between.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second =
        attachmentsStuff::TQNmakeAttachmentsFile(attachments, clock, *defaultFiles());
    EXPECT_NE(first, second);
    EXPECT_FALSE(QFileInfo::exists(second));
    // The unpack folder is the bundle's path with "f" added, so "987" gives "987f" beside it.
    EXPECT_EQ(attachmentsStuff::getAttachmentFolderFromBundle(QDir(attachments).filePath("987")),
              QDir(attachments).filePath("987f"));
}

} // namespace
} // namespace pax

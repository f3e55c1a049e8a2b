/*
 * Checks the decoding side of MacBinaryStream: which headers it accepts, how it splits the stream
 * back into data fork, resource fork, comment and Finder information, and how it reports errors. A
 * stream is a 128-byte header followed by the sections, each padded to a multiple of 128 bytes.
 * The header goes to DecodeConstructor, then a destination is set, then the rest is fed in pieces
 * of arbitrary size, and Close finishes the files. Input comes from this codec's own encoder or
 * from headers built by hand, and results are read back from real files in a temporary directory.
 */
#include "MacFileFixture.h"

#include "macbinary/MacBinaryHeader.h"
#include "platform/macfile/MacResult.h"
#include "tests/support/FaultInjectingMacFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace pax {
namespace {

using namespace macBinary;

// A header built by hand from the format, as other writers lay it out.
struct HandHeader {
    QByteArray name = "Hand made";
    QByteArray typeCreator = "TEXTttxt";
    quint32 dataLength = 0;
    quint32 resourceLength = 0;
    quint16 commentLength = 0;
    quint16 flags = 0x2100;
    // Both dates are above 2^31, so reading them as signed 32-bit numbers would show.
    quint32 created = 3000000000;
    quint32 modified = 3000000500;
    bool mbin = false;
    quint8 writer = 129;
    bool withCrc = true;
};

QByteArray build(const HandHeader& h) {
    // Starting from zeros matters: bytes 0, 74 and 82 must be zero for an older header to pass on
    // form alone.
    QByteArray header(headerLength, '\0');
    header[at::nameLength] = static_cast<char>(h.name.size());
    header.replace(at::name, h.name.size(), h.name);
    // Type and creator lie side by side, four bytes each, and are written in one go.
    header.replace(at::type, 8, h.typeCreator);
    // The Finder flags are split over two places in the header. A writer below 129 stores only
    // this high byte.
    header[at::flagsHigh] = static_cast<char>(h.flags >> 8);
    put16(&header, at::locationV, 40);
    put16(&header, at::locationH, 60);
    put32(&header, at::dataLength, h.dataLength);
    put32(&header, at::resourceLength, h.resourceLength);
    put32(&header, at::creationDate, h.created);
    put32(&header, at::modificationDate, h.modified);
    if (h.writer >= 129) { // fields MacBinary II added
        put16(&header, at::commentLength, h.commentLength);
        header[at::flagsLow] = static_cast<char>(h.flags & 0xff);
        header[at::writerVersion] = static_cast<char>(h.writer);
        header[at::minimumVersion] = static_cast<char>(129);
    }
    if (h.mbin) {
        header.replace(at::signature, 4, "mBIN");
        header[106] = 1; // a name script, which this codec ignores
    }
    // Must stay the last step, since the CRC covers all bytes before its own field. A test that
    // changes one of those bytes afterwards leaves a stale CRC unless it computes it again.
    if (h.withCrc) {
        put16(&header, at::crc, crc(header.constData(), at::crc));
    }
    return header;
}

// Pads with zeros to the next multiple of 128: 200 bytes become 256, and an empty section stays
// empty.
QByteArray section(const QByteArray& bytes) {
    return bytes + QByteArray(roundUp128(bytes.size()) - bytes.size(), '\0');
}

mode_t modeOf(const QString& file) {
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    // Drops the file type bits and keeps the permissions.
    return st.st_mode & 07777;
}

class MacBinaryDecoderTest : public MacFileFixture {
protected:
    // The whole stream of a file as this codec encodes it.
    QByteArray encoded(const QString& file) {
        MacBinaryStream stream;
        stream.EncodeConstructor(file);
        return encodeAll(stream, 2048);
    }

    // Decodes `stream` into `destination`, fed in pieces of the given sizes (the last one
    // repeated), and returns LastError() after Close().
    qint32 decode(const QByteArray& stream, const QString& destination,
                  const QList<qint64>& pieces = {1 << 30}) {
        MacBinaryStream decoder;
        // The decoder gets the header alone and judges it before any file is touched.
        decoder.DecodeConstructor(stream.left(headerLength));
        EXPECT_EQ(decoder.LastError(), 0);
        decoder.SetDecodeDesitination(destination);
        qint64 at = headerLength;
        // The index stops at the last entry, so {7, 13} feeds 7 bytes and then 13 at a time. The
        // default is larger than any stream here, and mid() cuts it to what is left.
        for (int i = 0; at < stream.size(); i = qMin<int>(i + 1, pieces.size() - 1)) {
            decoder.Decode(stream.mid(at, pieces[i]));
            at += pieces[i];
        }
        // Close comes before the final LastError, so errors from finishing the files count as
        // well.
        decoder.Close();
        return decoder.LastError();
    }

    QStringList filesInDir() const { return QDir(m_dir.path()).entryList(QDir::Files); }
};

TEST_F(MacBinaryDecoderTest, HeadersAreAcceptedByTheRule) {
    HandHeader h;
    // Without the signature, bytes 0 and 74 must be zero, and in addition either the CRC is right
    // or byte 82 is zero. With mBIN those checks do not apply, and the stale CRC in that case does
    // no harm. Name length must be 1 to 31 and a fork shorter than 2^31 bytes in either style.
    const struct {
        const char* what;
        QByteArray header;
        qint32 result;
    } cases[] = {
        {"short", build(h).left(127), MacBinaryStream::headerTooShort},
        {"older, CRC right", build(h), 0},
        {"older, CRC wrong, byte 82 zero", build(h).replace(at::crc, 2, QByteArray("\x12\x34", 2)),
         0},
        {"older, CRC wrong, byte 82 set",
         build(h).replace(at::zero82, 1, "\x01").replace(at::crc, 2, "\x12\x34"),
         MacBinaryStream::headerRefused},
        {"byte 0 set", build(h).replace(at::oldVersion, 1, "\x01"), MacBinaryStream::headerRefused},
        {"byte 74 set", build(h).replace(at::zero74, 1, "\x01"), MacBinaryStream::headerRefused},
        {"mBIN with bytes 0 and 74 set",
         build(HandHeader{.mbin = true}).replace(0, 1, "\x01").replace(at::zero74, 1, "\x01"), 0},
        {"name of 0 bytes", build(HandHeader{.name = "", .mbin = true}),
         MacBinaryStream::headerRefused},
        {"name of 32 bytes", build(HandHeader{.name = QByteArray(32, 'n'), .mbin = true}),
         MacBinaryStream::headerRefused},
        {"name of 31 bytes", build(HandHeader{.name = QByteArray(31, 'n'), .mbin = true}), 0},
        {"fork of 2^31 bytes", build(HandHeader{.dataLength = 0x80000000u, .mbin = true}),
         MacBinaryStream::headerRefused},
    };
    for (const auto& c : cases) {
        MacBinaryStream stream;
        stream.DecodeConstructor(c.header);
        EXPECT_EQ(stream.LastError(), c.result) << c.what;
    }
}

TEST_F(MacBinaryDecoderTest, AStoredCrcWithItsTopBitSetComparesUnsigned) {
    HandHeader h;
    // A CRC of 0x8000 or more turns negative if it is read as a signed 16-bit number and would
    // then never equal the computed one.
    QByteArray header;
    for (int i = 0; i < 100; ++i) { // find a name whose header CRC has its top bit set
        h.name = "crc " + QByteArray::number(i);
        header = build(h);
        header[at::zero82] = 1; // so only the CRC can make it acceptable
        // Byte 82 lies in the range the CRC covers, so the value from build no longer fits.
        put16(&header, at::crc, crc(header.constData(), at::crc));
        if (get16(header, at::crc) >= 0x8000) {
            break;
        }
    }
    ASSERT_GE(get16(header, at::crc), 0x8000);
    MacBinaryStream stream;
    stream.DecodeConstructor(header);
    EXPECT_EQ(stream.LastError(), 0);
}

TEST_F(MacBinaryDecoderTest, ARefusedHeaderWritesNothingAndExposesNothing) {
    // One header is too short, the other is complete but has an empty name.
    for (const QByteArray& header :
         {QByteArray(100, '\0'), build(HandHeader{.name = "", .dataLength = 10, .mbin = true})}) {
        MacBinaryStream stream;
        stream.DecodeConstructor(header);
        // The refusal has to outlast all later calls, so it is remembered here and compared after
        // Close.
        const qint32 error = stream.LastError();
        stream.SetDecodeDesitination(path("out"));
        stream.Decode(QByteArray(500, 'x'));
        stream.Close();
        EXPECT_EQ(stream.LastError(), error);
        EXPECT_TRUE(filesInDir().isEmpty());
        EXPECT_EQ(stream.OriginalFileName(), QByteArray());
        // The second header claims 10 bytes of data, which must not show through.
        EXPECT_EQ(stream.OriginalDFLength(), 0);
        EXPECT_TRUE(stream.EndOfFile());
        EXPECT_TRUE(stream.Encode(2048).isEmpty());
        EXPECT_EQ(stream.Length(), 0);
    }
}

TEST_F(MacBinaryDecoderTest, RoundTripGivesBackForksAndMetadata) {
    // The megabyte sizes force the encoder and the decoder through many pieces, as encoded reads
    // 2048 bytes at a time.
    MacFileContents contents{pattern(1 << 20), pattern(3 << 20, 1), {}, "Get Info says hello"};
    // The flags use both bytes, which the header keeps apart, and -30 shows that a sign survives.
    contents.info.finder = {0x50444620, 0x43415253, 0xC4F1, -30, 500, 0x0102};
    contents.info.extended.flags = 0x00A1;
    contents.info.creationDate = 3400000000;
    contents.info.modificationDate = 3700000123;
    const QByteArray stream = encoded(writeMacFile("source", contents));

    EXPECT_EQ(decode(stream, path("copy")), 0);
    const MacFileContents back = readMacFile(path("copy"));
    // Compared with == inside EXPECT_TRUE so that a failure does not print megabytes.
    EXPECT_TRUE(back.data == contents.data);
    EXPECT_TRUE(back.resource == contents.resource);
    EXPECT_EQ(back.info, contents.info);
    EXPECT_EQ(back.comment, contents.comment);
}

TEST_F(MacBinaryDecoderTest, ChunkBoundariesDoNotMatter) {
    // No section is a multiple of 128: 1000 bytes are padded to 1024, 300 to 384 and the comment's
    // 150 to 256, so padding has to be skipped three times.
    MacFileContents contents{pattern(1000), pattern(300, 2), {}, QByteArray(150, 'c')};
    contents.info.finder.type = 0x54455854;
    const QByteArray stream = encoded(writeMacFile("source", contents));
    // decode starts after the header, so the third feed's first piece of 1010 bytes holds the
    // whole data fork and 10 of its 24 padding bytes.
    const QList<QList<qint64>> feeds = {
        {1},
        {1 << 30},
        {128 + 1000 - 128 + 10, 1 << 30}, // split inside the data fork's padding
        {7, 13, 128, 1, 255, 1000},
    };
    for (int i = 0; i < feeds.size(); ++i) {
        const QString destination = path(QString("copy%1").arg(i));
        EXPECT_EQ(decode(stream, destination, feeds[i]), 0);
        const MacFileContents back = readMacFile(destination);
        EXPECT_EQ(back.data, contents.data) << i;
        EXPECT_EQ(back.resource, contents.resource) << i;
        EXPECT_EQ(back.comment, contents.comment) << i;
        EXPECT_EQ(back.info.finder, contents.info.finder) << i;
    }
}

TEST_F(MacBinaryDecoderTest, StreamsOfOtherWritersDecode) {
    const QByteArray data = pattern(200, 3);
    const QByteArray resource = pattern(129, 4);
    const QByteArray comment = "From afar";
    const struct {
        const char* what;
        HandHeader header;
        QByteArray tail;
    } cases[] = {
        {"MacBinary II", HandHeader{.dataLength = 200, .resourceLength = 129}, {}},
        {"MacBinary I, no CRC",
         HandHeader{.dataLength = 200,
                    .resourceLength = 129,
                    .flags = 0x2100,
                    .writer = 0,
                    .withCrc = false},
         {}},
        {"MacBinary III with a comment",
         HandHeader{.dataLength = 200,
                    .resourceLength = 129,
                    .commentLength = 9,
                    .mbin = true,
                    .writer = 130},
         section(comment)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString destination = path(c.what);
        const QByteArray stream = build(c.header) + section(data) + section(resource) + c.tail;
        // Both forks fill 256 bytes with padding, so pieces of 100 never line up with a section's
        // end.
        EXPECT_EQ(decode(stream, destination, {100}), 0);
        const MacFileContents back = readMacFile(destination);
        EXPECT_EQ(back.data, data);
        EXPECT_EQ(back.resource, resource);
        EXPECT_EQ(back.comment, c.tail.isEmpty() ? QByteArray() : comment);
        EXPECT_EQ(back.info.finder.type, 0x54455854u);
        EXPECT_EQ(back.info.finder.flags, c.header.writer >= 129 ? 0x2100 : 0x2100 & 0xff00);
        EXPECT_EQ(back.info.finder.locationH, 60);
        EXPECT_EQ(back.info.creationDate, 3000000000);
        EXPECT_EQ(back.info.modificationDate, 3000000500);
    }
}

TEST_F(MacBinaryDecoderTest, AnOversizedCommentKeepsWhatTheBufferHolds) {
    const QByteArray comment = pattern(1000, 5);
    // The header announces 1000 bytes of comment, of which the first 256 are kept; the rest is
    // read past without an error. With pieces of 77, the one that starts at offset 308 of the fed
    // bytes runs across that limit, which lies at 128 + 256 = 384.
    const QByteArray stream =
        build(HandHeader{.dataLength = 3, .commentLength = 1000, .mbin = true}) + section("abc") +
        section(comment);
    EXPECT_EQ(decode(stream, path("out"), {77}), 0);
    const MacFileContents back = readMacFile(path("out"));
    EXPECT_EQ(back.data, "abc");
    EXPECT_EQ(back.comment, comment.left(256));
}

TEST_F(MacBinaryDecoderTest, AnExistingDestinationEndsUpHoldingExactlyTheDecodedForks) {
    const QString destination =
        writeMacFile("old", {pattern(10000, 8), pattern(5000, 9), {}, "old comment"});
    ::chmod(QFile::encodeName(destination).constData(), 0755);
    const QByteArray stream = encoded(writeMacFile("new", {"short", {}, {}, {}}));
    // The umask belongs to the whole process. It is fixed here to make the expected mode certain,
    // and is put back afterwards for the other tests.
    const mode_t saved = ::umask(022);
    EXPECT_EQ(decode(stream, destination), 0);
    ::umask(saved);
    const MacFileContents back = readMacFile(destination);
    EXPECT_EQ(back.data, "short");
    EXPECT_EQ(back.resource, QByteArray());
    // The old 0755 does not survive: the file ends up with 0666 less the umask 022, as a new file
    // would.
    EXPECT_EQ(modeOf(destination), 0644u);
}

TEST_F(MacBinaryDecoderTest, ANewFileIsCreatedWithTheHeadersTypeAndPlainPermissions) {
    const QByteArray stream = build(HandHeader{.dataLength = 1, .mbin = true}) + section("x");
    MacBinaryStream decoder;
    decoder.DecodeConstructor(stream.left(128));
    const mode_t saved = ::umask(027);
    decoder.SetDecodeDesitination(path("made"));
    MacFileInfo info;
    // Read before any data is fed: setting the destination already creates the file with its type.
    EXPECT_EQ(m_files.readInfo(path("made"), &info), macResult::noErr);
    EXPECT_EQ(info.finder.type, 0x54455854u);
    decoder.Decode(stream.mid(128));
    decoder.Close();
    ::umask(saved);
    // 0666 less the umask 027 gives 0640.
    EXPECT_EQ(modeOf(path("made")), 0640u);
}

TEST_F(MacBinaryDecoderTest, DestinationsAreSetOnce) {
    const QByteArray stream = encoded(writeMacFile("source", {pattern(500), {}, {}, {}}));
    MacBinaryStream decoder;
    decoder.DecodeConstructor(stream.left(128));
    decoder.Decode(stream.mid(128, 100)); // no destination yet: dropped
    decoder.SetDecodeDesitination(QString());
    // An empty path is refused but does not end decoding: the next call may still name a
    // destination, and it clears the error.
    EXPECT_EQ(decoder.LastError(), MacBinaryStream::noDestination);
    decoder.SetDecodeDesitination(path("first"));
    EXPECT_EQ(decoder.LastError(), 0);
    decoder.Decode(stream.mid(228, 200));
    decoder.SetDecodeDesitination(path("second"));
    // The second path is refused and the first stays in use, so the decoding below continues into
    // it.
    EXPECT_EQ(decoder.LastError(), MacBinaryStream::destinationInUse);
    decoder.Decode(stream.mid(428));
    // The encoding calls have nothing to give on a decoding stream: it reports its end, an empty
    // piece and length 0.
    EXPECT_TRUE(decoder.EndOfFile());
    EXPECT_TRUE(decoder.Encode(2048).isEmpty());
    EXPECT_EQ(decoder.Length(), 0);
    decoder.Close();
    EXPECT_FALSE(QFileInfo::exists(path("second")));
    // The 100 bytes dropped shift what the first destination received: the rest of the data
    // fork and its 12 bytes of padding, then the stream ended.
    EXPECT_EQ(readMacFile(path("first")).data, pattern(500).mid(100) + QByteArray(12, '\0'));
}

TEST_F(MacBinaryDecoderTest, ASecondDestinationReceivesTheResourceFork) {
    MacFileContents contents{pattern(300), pattern(700, 6), {}, {}};
    contents.info.finder = {0x41504C20, 0x43524541, 0, 0, 0, 0};
    const QByteArray stream = encoded(writeMacFile("source", contents));
    MacBinaryStream decoder;
    decoder.DecodeConstructor(stream.left(128));
    decoder.SetDecodeDesitination(path("data"), path("resource"));
    // Write takes the stream just as Decode does.
    decoder.Write(stream.mid(128));
    decoder.Close();
    EXPECT_EQ(decoder.LastError(), 0);

    const MacFileContents data = readMacFile(path("data"));
    EXPECT_EQ(data.data, contents.data);
    // With two paths the first file gets the data fork and the Finder information, and its
    // resource fork stays empty.
    EXPECT_EQ(data.resource, QByteArray());
    EXPECT_EQ(data.info.finder, contents.info.finder);
    const MacFileContents resource = readMacFile(path("resource"));
    // The resource fork arrives as the plain data fork of the second file, whose type and creator
    // are not those of the header.
    EXPECT_EQ(resource.data, contents.resource);
    EXPECT_EQ(resource.info.finder.type, 0x3F3F3F3Fu);
    EXPECT_EQ(resource.info.finder.creator, 0x3F3F3F3Fu);
}

TEST_F(MacBinaryDecoderTest, FailedWritesAreRecordedAndDecodingGoesOn) {
    const QByteArray stream = encoded(writeMacFile("source", {pattern(100), pattern(30), {}, {}}));
    // Wraps the real files and must outlive the decoder that holds its address.
    FaultInjectingMacFiles faulty(m_files);
    faulty.failWritesAfter(50, macResult::dskFulErr);
    MacBinaryStream decoder(&faulty);
    decoder.DecodeConstructor(stream.left(128));
    decoder.SetDecodeDesitination(path("full"));
    // These 128 bytes are exactly the data fork of 100 bytes and its padding, so the write error
    // belongs to this call alone.
    decoder.Decode(stream.mid(128, 128));
    EXPECT_EQ(decoder.LastError(), macResult::dskFulErr);
    decoder.Decode(stream.mid(256)); // the resource fork still fits
    // LastError speaks of the latest call: a later success sets it back to 0, so a caller has to
    // ask after each piece to notice a lost write.
    EXPECT_EQ(decoder.LastError(), 0);
    decoder.Close();
    EXPECT_EQ(readMacFile(path("full")).resource, pattern(30));

    FaultInjectingMacFiles noResource(m_files);
    noResource.failOpen(Fork::Resource, ForkAccess::Write, macResult::permErr);
    MacBinaryStream partial(&noResource);
    partial.DecodeConstructor(stream.left(128));
    partial.SetDecodeDesitination(path("partial"));
    EXPECT_EQ(partial.LastError(), macResult::permErr);
    partial.Decode(stream.mid(128));
    // The resource fork was never opened, so its bytes have nowhere to go and this call fails with
    // another code than the opening did.
    EXPECT_EQ(partial.LastError(), macResult::rfNumErr);
    partial.Close();
    EXPECT_EQ(partial.LastError(), 0);
    // The data fork is complete although the other fork could not be opened.
    EXPECT_EQ(readMacFile(path("partial")).data, pattern(100));
}

} // namespace
} // namespace pax

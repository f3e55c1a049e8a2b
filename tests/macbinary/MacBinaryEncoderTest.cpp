/*
 * Checks the bytes a MacBinaryStream yields when it encodes a file: a 128-byte header, then the
 * data fork, resource fork and comment, each zero-filled to a multiple of 128. The usual path
 * writes a source through the fixture, passes its path to EncodeConstructor, and drains the stream
 * with Encode or encodeAll until EndOfFile. Other cases wrap the fixture's file layer to make
 * reads stop early, or change the source after construction, to pin down the error code and the
 * padding that result.
 */
#include "MacFileFixture.h"

#include "macbinary/MacBinaryHeader.h"
#include "platform/macfile/MacResult.h"
#include "tests/support/FaultInjectingMacFiles.h"

#include <QFile>

namespace pax {
namespace {

using namespace macBinary;

// Plain char may be signed, so without the cast a byte such as 130 could compare as -126.
quint8 byteAt(const QByteArray& bytes, int offset) {
    return static_cast<quint8>(bytes[offset]);
}

TEST(MacBinaryCrc, IsXmodemThroughItsTable) {
    // 0x31C3 is the published check value of CRC-16/XMODEM for these nine digits, and table entry
    // 1 is its polynomial, 0x1021. The empty input shows that the start value is zero.
    EXPECT_EQ(crc("123456789", 9), 0x31C3);
    EXPECT_EQ(crctable[1], 0x1021);
    EXPECT_EQ(crctable[255], 0x1EF0);
    EXPECT_EQ(crc("", 0), 0);
}

using MacBinaryEncoderTest = MacFileFixture;

TEST_F(MacBinaryEncoderTest, HeaderCarriesTheFileAndItsMetadata) {
    MacFileContents contents{pattern(300), pattern(70, 1), {}, "Get Info text"};
    // Type, creator, flags, vertical and horizontal position, last word. The values differ byte by
    // byte so that a swapped field or byte order shows: flags 0x4321 are split into 0x43 and 0x21,
    // and -2 is stored as 0xFFFE.
    contents.info.finder = {0x54455854, 0x74747874, 0x4321, -2, 513, 0xA5A5};
    contents.info.extended.flags = 0x1234;
    // Above 2147483647, so the dates survive only if they are handled as unsigned 32-bit values.
    contents.info.creationDate = 3500000000;
    contents.info.modificationDate = 3600000001;
    MacBinaryStream stream;
    stream.EncodeConstructor(writeMacFile("Report", contents));
    const QByteArray header = stream.Encode(2048);

    // Stops the test on a wrong size, since the checks below index into the header by fixed
    // offsets.
    ASSERT_EQ(header.size(), headerLength);
    EXPECT_EQ(byteAt(header, at::oldVersion), 0);
    EXPECT_EQ(byteAt(header, at::nameLength), 6);
    EXPECT_EQ(header.mid(at::name, 63), QByteArray("Report") + QByteArray(57, '\0'));
    EXPECT_EQ(header.mid(at::type, 8), "TEXTttxt");
    EXPECT_EQ(byteAt(header, at::flagsHigh), 0x43);
    EXPECT_EQ(byteAt(header, at::flagsLow), 0x21);
    EXPECT_EQ(byteAt(header, at::zero74), 0);
    EXPECT_EQ(get16(header, at::locationV), 0xFFFE);
    EXPECT_EQ(get16(header, at::locationH), 513);
    EXPECT_EQ(get16(header, at::lastWord), 0xA5A5);
    EXPECT_EQ(byteAt(header, 81), 0);
    EXPECT_EQ(byteAt(header, at::zero82), 0);
    EXPECT_EQ(get32(header, at::dataLength), 300u);
    EXPECT_EQ(get32(header, at::resourceLength), 70u);
    EXPECT_EQ(get32(header, at::creationDate), 3500000000u);
    EXPECT_EQ(get32(header, at::modificationDate), 3600000001u);
    EXPECT_EQ(get16(header, at::commentLength), 13);
    EXPECT_EQ(header.mid(at::signature, 4), "mBIN");
    // Only the low byte of 0x1234 has a place in the header.
    EXPECT_EQ(byteAt(header, at::extendedFlags), 0x34);
    EXPECT_EQ(header.mid(108, 14), QByteArray(14, '\0'));
    EXPECT_EQ(byteAt(header, at::writerVersion), 130);
    EXPECT_EQ(byteAt(header, at::minimumVersion), 129);
    // The offset of the CRC field is also the number of bytes it covers: everything before it and
    // nothing after.
    EXPECT_EQ(get16(header, at::crc), crc(header.constData(), at::crc));
    EXPECT_EQ(header.mid(126, 2), QByteArray(2, '\0'));
    EXPECT_EQ(stream.OriginalFileName(), "Report");
}

TEST_F(MacBinaryEncoderTest, SectionsArePaddedAndChunkedByTheCount) {
    struct Case {
        qint64 data, resource, comment;
        qint32 count;
        QList<qint64> chunks;
    };
    // Padding travels in the same chunk as the last bytes of its section, so a chunk can exceed
    // the count. 5000 bytes at 2048 give 2048, 2048 and 904 + 120 zeros = 1024. 300 bytes at 10
    // give 29 tens, then 10 + 84 = 94; the single resource byte and the five comment bytes each
    // fill 128. A chunk never spans two sections, and an empty section gives none.
    const Case cases[] = {
        {5000, 0, 0, 2048, {128, 2048, 2048, 1024}},
        {0, 0, 0, 2048, {128}},
        {1024, 0, 0, 2048, {128, 1024}},
        {1025, 0, 0, 2048, {128, 1152}},
        {0, 0, 128, 2048, {128, 128}},
        {0, 0, 129, 2048, {128, 256}},
        {300, 1, 5, 10, {128, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,  10, 10,
                         10,  10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 94, 128, 128}},
        {2048, 4096, 200, 2048, {128, 2048, 2048, 2048, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data << "/" << c.resource << "/" << c.comment);
        const MacFileContents contents{
            pattern(c.data), pattern(c.resource, 7), {}, pattern(c.comment, 3)};
        MacBinaryStream stream;
        stream.EncodeConstructor(writeMacFile("f", contents));
        // Taken before the first Encode, so it must be known in advance and not counted up during
        // encoding.
        const qint64 length = stream.Length();
        QList<qint64> chunks;
        const QByteArray all = encodeAll(stream, c.count, &chunks);
        EXPECT_EQ(chunks, c.chunks);
        EXPECT_EQ(all.size(), length);
        const qint64 expected =
            128 + roundUp128(c.data) + roundUp128(c.resource) + commentSection(c.comment);
        EXPECT_EQ(length, expected);
        const QByteArray body =
            contents.data + QByteArray(roundUp128(c.data) - c.data, '\0') + contents.resource +
            QByteArray(roundUp128(c.resource) - c.resource, '\0') + contents.comment +
            QByteArray(commentSection(c.comment) - c.comment, '\0');
        EXPECT_EQ(all.mid(128), body);
        EXPECT_TRUE(stream.Encode(c.count).isEmpty());
    }
}

TEST_F(MacBinaryEncoderTest, AnEmptyFileIsItsHeaderAlone) {
    MacBinaryStream stream;
    stream.EncodeConstructor(writeMacFile("empty", {}));
    EXPECT_EQ(stream.Length(), 128);
    EXPECT_FALSE(stream.EndOfFile());
    EXPECT_EQ(stream.Encode(10).size(), 128); // the header comes whole whatever the count
    EXPECT_TRUE(stream.EndOfFile());
}

TEST_F(MacBinaryEncoderTest, AResourceForkOfAMebibyteIsEncodedWhole) {
    // 1048576 is a multiple of 128, so no padding follows, and the empty data fork adds nothing
    // before the resource bytes.
    const MacFileContents contents{QByteArray(), pattern(1 << 20, 9), {}, {}};
    MacBinaryStream stream;
    stream.EncodeConstructor(writeMacFile("big", contents));
    EXPECT_EQ(stream.OriginalRFLength(), 1 << 20);
    const QByteArray all = encodeAll(stream, 2048);
    EXPECT_EQ(all.size(), 128 + (1 << 20));
    EXPECT_EQ(all.mid(128), contents.resource);
}

TEST_F(MacBinaryEncoderTest, GivenTypeCreatorAndFlagsReplaceTheFilesOwn) {
    MacFileContents contents{"text", {}, {}, {}};
    contents.info.finder = {0x41414141, 0x42424242, 0xFFFF, 0, 0, 0};
    contents.info.extended.flags = 0xFF;
    const QString file = writeMacFile("t", contents);
    const QString resource = writeMacFile("r", {pattern(200, 5), {}, {}, {}});

    // Creator comes before type here, while the header stores the type first.
    const MacBinaryOverrides given{"ttxtMORE", "TEXT", 0x01, 0x02, 0x03};
    MacBinaryStream stream;
    stream.EncodeConstructor(file, resource, &given);
    const QByteArray all = encodeAll(stream, 2048);
    EXPECT_EQ(all.mid(at::type, 8), "TEXTttxt");
    EXPECT_EQ(byteAt(all, at::flagsHigh), 1);
    EXPECT_EQ(byteAt(all, at::flagsLow), 2);
    EXPECT_EQ(byteAt(all, at::extendedFlags), 3);
    EXPECT_EQ(get32(all, at::resourceLength), 200u); // the second file's data fork
    // Skips the header and the four bytes of "text", which are padded to 128.
    EXPECT_EQ(all.mid(128 + 128, 200), pattern(200, 5));

    // Three characters cannot fill a four-byte code, so both fall back to the file's own
    // 0x41414141 and 0x42424242.
    const MacBinaryOverrides tooShort{"abc", "TXT", 0, 0, 0};
    MacBinaryStream fallback;
    fallback.EncodeConstructor(file, QString(), &tooShort);
    EXPECT_EQ(fallback.Encode(2048).mid(at::type, 8), "AAAABBBB");
}

// The name field holds 63 bytes of UTF-8. After 62 letters the two-byte é would end at 64, so it
// is dropped whole; after 60 letters the three-byte € ends exactly at 63 and stays, and only the z
// is lost.
TEST_F(MacBinaryEncoderTest, LongNamesAreCutAtACharacterBoundary) {
    const struct {
        QString name;
        QByteArray stored;
    } cases[] = {
        {QString(63, 'a'), QByteArray(63, 'a')},
        {QString(62, 'a') + QString::fromUtf8("é"), QByteArray(62, 'a')},
        {QString(61, 'a') + QString::fromUtf8("€z"), QByteArray(61, 'a')},
        {QString(60, 'a') + QString::fromUtf8("€z"), QByteArray(60, 'a') + "\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        MacBinaryStream stream;
        stream.EncodeConstructor(writeMacFile(c.name, {}));
        const QByteArray header = stream.Encode(2048);
        EXPECT_EQ(byteAt(header, at::nameLength), c.stored.size());
        EXPECT_EQ(stream.OriginalFileName(), c.stored);
        EXPECT_EQ(header.mid(at::name + c.stored.size(), 63 - c.stored.size()),
                  QByteArray(63 - c.stored.size(), '\0'));
    }
}

// A path that leads to no file still encodes to a header with a valid CRC, while an empty path is
// an error that yields no bytes.
TEST_F(MacBinaryEncoderTest, AMissingSourceGivesZeroFieldsAndNoSourceGivesAnError) {
    MacBinaryStream missing;
    missing.EncodeConstructor(path("gone"));
    const QByteArray header = missing.Encode(2048);
    EXPECT_EQ(missing.LastError(), 0);
    EXPECT_EQ(header.mid(at::type, 8), QByteArray(8, '\0'));
    EXPECT_EQ(get32(header, at::creationDate), 0u);
    EXPECT_EQ(get32(header, at::dataLength), 0u);
    EXPECT_EQ(get16(header, at::crc), crc(header.constData(), at::crc));
    EXPECT_TRUE(missing.EndOfFile());

    MacBinaryStream none;
    none.EncodeConstructor(QString());
    EXPECT_EQ(none.LastError(), MacBinaryStream::noSource);
    EXPECT_TRUE(none.EndOfFile());
    EXPECT_TRUE(none.Encode(2048).isEmpty());
    EXPECT_EQ(none.Length(), 0);
    EXPECT_EQ(none.OriginalFileName(), QByteArray());
    none.Close();
    none.Close();
    EXPECT_EQ(none.LastError(), MacBinaryStream::noSource);
}

TEST_F(MacBinaryEncoderTest, ASecondCloseChangesNothing) {
    // Declared before the stream that holds its address, so it is destroyed after it.
    FaultInjectingMacFiles faulty(m_files);
    faulty.stopReadsAfter(100, macResult::ioErr);
    MacBinaryStream stream(&faulty);
    stream.EncodeConstructor(writeMacFile("f", {pattern(1000), {}, {}, {}}));
    encodeAll(stream, 2048);
    stream.Close();
    const qint32 afterFirst = stream.LastError();
    stream.Close();
    EXPECT_EQ(stream.LastError(), afterFirst);
    EXPECT_TRUE(stream.Encode(2048).isEmpty());
}

TEST_F(MacBinaryEncoderTest, AForkThatStopsEarlyIsZeroFilledAndEndsTheStream) {
    const MacFileContents contents{pattern(5000), pattern(500, 2), {}, "comment"};
    const QString file = writeMacFile("shrinking", contents);
    // Reads that stop without an error are reported as eofErr; a real error code is passed on.
    // Either way the 952 bytes that did arrive are delivered, then one chunk of 5120 - 3000 = 2120
    // zeros completes the announced data section. The resource fork and comment are not sent.
    for (qint32 result : {macResult::noErr, macResult::ioErr}) {
        FaultInjectingMacFiles faulty(m_files);
        faulty.stopReadsAfter(3000, result);
        MacBinaryStream stream(&faulty);
        stream.EncodeConstructor(file);
        QList<qint64> chunks;
        const QByteArray all = encodeAll(stream, 2048, &chunks);
        EXPECT_EQ(chunks, (QList<qint64>{128, 2048, 952, 2120}));
        EXPECT_EQ(all.mid(128), contents.data.left(3000) + QByteArray(5120 - 3000, '\0'));
        EXPECT_EQ(stream.LastError(), result == macResult::noErr ? macResult::eofErr : result);
    }
}

// The header has promised 200 bytes, so the 5000 appended after construction must stay out, or
// they would shift all that follows. Only 56 zeros are added, up to 256.
TEST_F(MacBinaryEncoderTest, NeverReadsPastTheAnnouncedForkLength) {
    const QString file = writeMacFile("growing", {pattern(200), {}, {}, {}});
    MacBinaryStream stream;
    stream.EncodeConstructor(file);
    QFile grow(file);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write(QByteArray(5000, 'x'));
    grow.close();
    const QByteArray all = encodeAll(stream, 2048);
    EXPECT_EQ(all.mid(128), pattern(200) + QByteArray(56, '\0'));
}

TEST_F(MacBinaryEncoderTest, AForkOfTwoGibibytesIsRefused) {
    const QString file = writeMacFile("huge", {});
    QFile sparse(file);
    // 2^31 is one more than a signed 32-bit length can hold. Setting the size leaves a hole where
    // the file system supports it, so little disk space is needed.
    if (!sparse.resize(qint64(1) << 31)) {
        GTEST_SKIP() << "the file system cannot hold a sparse 2 GiB file";
    }
    MacBinaryStream stream;
    stream.EncodeConstructor(file);
    EXPECT_EQ(stream.LastError(), MacBinaryStream::forkTooLarge);
    EXPECT_TRUE(stream.EndOfFile());
    EXPECT_TRUE(stream.Encode(2048).isEmpty());
    EXPECT_EQ(stream.Length(), 0);
    sparse.remove();
}

} // namespace
} // namespace pax

/*
 * Checks the AppleDouble byte format in memory, without any disk. Files are built either from
 * layoutHead followed by the fork and the comment, or by hand field by field, and are parsed back
 * through a reader callback. The tests cover a full round trip, dates that cannot be stored,
 * another system's layout, and damaged or foreign input.
 */
#include "platform/macfile/AppleDouble.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace pax {
namespace {

// The parser gets the first tableLength bytes and the total size, and can fetch further pieces
// through the callback, which cuts them from the byte array. Without ok, the caller does not learn
// whether parsing succeeded.
AppleDoubleContents parseWhole(const QByteArray& file, bool* ok = nullptr) {
    AppleDoubleContents contents;
    const bool parsed = appleDouble::parse(
        file.left(appleDouble::tableLength(file)), file.size(),
        [&file](qint64 offset, qint64 length) { return file.mid(offset, length); }, &contents);
    if (ok != nullptr) {
        *ok = parsed;
    }
    return contents;
}

TEST(AppleDouble, LayoutReadsBackWithItsResourceForkAndComment) {
    AppleDoubleContents c;
    c.finder = {0x54455854, 0x74747874, 0x0100, -5, 300, 0xBEEF};
    c.extended.flags = 0x8001;
    c.extended.putAwayFolderId = 77;
    c.creationDate = 3600000000;
    c.modificationDate = 3600000100;
    c.comment = "a comment";
    const QByteArray fork(300, 'r');
    // The head is laid out for a fork of this size, so the fork must follow it directly and the
    // comment must come after the fork.
    const QByteArray file = appleDouble::layoutHead(c, fork.size()) + fork + c.comment;

    EXPECT_EQ(qFromBigEndian<quint32>(file.constData()), 0x00051607u);
    EXPECT_EQ(qFromBigEndian<quint32>(file.constData() + 4), 0x00020000u);
    bool ok = false;
    const AppleDoubleContents back = parseWhole(file, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.finder, c.finder);
    EXPECT_EQ(back.extended, c.extended);
    EXPECT_EQ(back.creationDate, c.creationDate);
    EXPECT_EQ(back.modificationDate, c.modificationDate);
    EXPECT_EQ(back.comment, c.comment);
    EXPECT_EQ(file.mid(back.resourceOffset, back.resourceLength), fork);
}

TEST(AppleDouble, DatesOutsideItsRangeAreRecordedAsUnknown) {
    // Dates are held as signed 32-bit seconds around 3029529600: 1000 lies 3029528600 below that,
    // past the lower limit of 2147483648, and the last value is one above the upper limit.
    for (qint64 date : {qint64(0), qint64(1000), qint64(3029529600) + INT32_MAX + 1}) {
        AppleDoubleContents c;
        c.creationDate = date;
        const AppleDoubleContents back = parseWhole(appleDouble::layoutHead(c, 0));
        EXPECT_EQ(back.creationDate, 0) << date;
    }
}

// The shape Mac systems write on foreign disks: Finder information first, with room after it,
// then the resource fork; no dates entry.
TEST(AppleDouble, ReadsASidecarWrittenByAnotherSystem) {
    // The head takes 26 bytes (4 + 4 + 16 + 2) and the two entries 12 each, so the first entry's
    // data begins at 50.
    QByteArray file(26 + 2 * 12, '\0');
    qToBigEndian<quint32>(0x00051607, file.data());
    qToBigEndian<quint32>(0x00020000, file.data() + 4);
    file.replace(8, 16, "Other system    ");
    qToBigEndian<quint16>(2, file.data() + 24);
    // Each row is id, offset and length; 50 + 3760 gives 3810, where the second entry begins.
    const quint32 entries[2][3] = {{9, 50, 3760}, {2, 3810, 5}};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            qToBigEndian<quint32>(entries[i][j], file.data() + 26 + i * 12 + j * 4);
        }
    }
    file += QByteArray("APPLaust") + QByteArray(3760 - 8, '\0') + "RSRC!";

    const AppleDoubleContents c = parseWhole(file);
    EXPECT_EQ(c.finder.type, 0x4150504Cu);
    EXPECT_EQ(c.finder.creator, 0x61757374u);
    EXPECT_EQ(c.creationDate, 0);
    EXPECT_EQ(file.mid(c.resourceOffset, c.resourceLength), "RSRC!");
}

TEST(AppleDouble, EntriesOutsideTheFileAndForeignFilesAreIgnored) {
    AppleDoubleContents c;
    c.comment = "kept";
    // Byte 26 + 2 * 12 + 8 = 58, overwritten below, starts the length field of the third table
    // entry, after its id and offset.
    QByteArray file = appleDouble::layoutHead(c, 10) + QByteArray(10, 'r') + c.comment;
    // The resource entry now claims more bytes than the file has.
    qToBigEndian<quint32>(1u << 30, file.data() + 26 + 2 * 12 + 8);
    const AppleDoubleContents back = parseWhole(file);
    EXPECT_EQ(back.resourceLength, 0);
    EXPECT_EQ(back.comment, "kept");

    bool ok = true;
    parseWhole(QByteArray("not an AppleDouble file at all"), &ok);
    EXPECT_FALSE(ok);
    QByteArray version1 = file;
    qToBigEndian<quint32>(0x00010000, version1.data() + 4);
    parseWhole(version1, &ok);
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace pax

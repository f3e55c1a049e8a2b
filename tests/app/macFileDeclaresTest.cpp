/*
 * Checks how Finder flag words are combined, stored and read back. The fixture makes an empty file
 * in a temporary folder and reaches its flags directly through the AppleDouble store, so the
 * setter and the getter are each compared with the stored word and not with each other.
 */
#include "app/MacFileDeclares.h"
#include "platform/macfile/AppleDoubleFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace pax {
namespace {

using namespace MacFileDeclares;

class FinderFlags : public ::testing::Test {
protected:
    FinderFlags() {
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
    }
    void storeFlags(quint16 flags) {
        MacFileInfo info;
        // The whole record is read first, so that writing it back changes nothing but the flags.
        ASSERT_EQ(files.readInfo(path, &info), 0);
        info.finder.flags = flags;
        ASSERT_EQ(files.writeInfo(path, info), 0);
    }
    quint16 storedFlags() {
        MacFileInfo info;
        EXPECT_EQ(files.readInfo(path, &info), 0);
        return info.finder.flags;
    }

    // path is built from folder, so folder must be declared first; both are ready when the
    // constructor's body creates the file.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("attachments"));
    AppleDoubleFiles files;
};

TEST_F(FinderFlags, OperationsCombineTheStoredWordAndKeepItsLow16Bits) {
    struct row {
        quint16 before;
        qint32 value;
        qint32 operation;
        quint16 after;
    };
    // In the xor row 0x0400 is in both words and drops out, while 0x0001 comes in: 0x2400 becomes
    // 0x2001. In the row with 0x12348000 the result 0x12348001 is cut to 0x8001.
    const row rows[] = {
        {0x0400, 0x2000, 0, 0x2400},     // has bundle set, the rest kept
        {0x2400, ~0x2000, 1, 0x0400},    // and
        {0x2400, 0x0401, 2, 0x2001},     // xor
        {0x2400, 0x0010, 3, 0x0010},     // replace
        {0x2400, 0x7FFF, 4, 0x2400},     // unknown operation: unchanged
        {0x2400, 0x7FFF, -1, 0x2400},    //
        {0x0001, 0x12348000, 0, 0x8001}, // only the low 16 bits are stored
        {0x8000, 0x1, 2, 0x8001},        // a negative word keeps its sign bit
    };
    for (const row& each : rows) {
        storeFlags(each.before);
        SetFinderInfoFlags(files, path, each.value, each.operation);
        EXPECT_EQ(storedFlags(), each.after) << each.operation;
    }
    // The flags live in the sidecar beside the file, never in extended attributes.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("._attachments"))));
    // With size 0 listxattr returns the length of the name list: 0 means no attributes, and -1, as
    // where they are not supported, passes too.
    EXPECT_LE(::listxattr(QFile::encodeName(path).constData(), nullptr, 0), 0);
}

TEST_F(FinderFlags, AWordWithBit15ReadsNegative) {
    storeFlags(0x8400);
    // The stored 16 bits are sign-extended: 0x8400 reads as -31744, while 0x2000 below has bit 15
    // clear and stays positive.
    EXPECT_EQ(GetFinderInfoFlags(files, path), qint32(0xFFFF8400));
    storeFlags(0x2000);
    EXPECT_EQ(GetFinderInfoFlags(files, path), 0x2000);
}

TEST_F(FinderFlags, AMissingItemAndTheRootFolderReadZeroAndStayUnchanged) {
    const QString missing = folder.filePath(QStringLiteral("gone"));
    EXPECT_EQ(GetFinderInfoFlags(files, missing), 0);
    // Replace needs no earlier value, yet it must create neither the item nor a sidecar for it.
    SetFinderInfoFlags(files, missing, 0x2000, 3);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("._gone"))));

    EXPECT_EQ(GetFinderInfoFlags(files, QDir::rootPath()), 0);
    SetFinderInfoFlags(files, QDir::rootPath(), 0x2000, 0); // would need a "/._" sidecar
    EXPECT_FALSE(QFile::exists(QStringLiteral("/._")));
}

} // namespace
} // namespace pax

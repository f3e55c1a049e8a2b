/*
 * Copies files and folders inside a temporary folder and checks both the returned flag and what is
 * on disk afterwards. The fixture turns relative names into paths there and offers small helpers
 * to write and read files. The last test stands apart and asks for the path of the running
 * program.
 */
#include "platform/system/fileUtilities.h"

#include "tests/support/RecordingReportHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pax {
namespace {

using fileUtilities::fileUtilsCopyFileOrFolder;

class FileCopy : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    void write(const QString& relative, const QByteArray& bytes) {
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        // A failure here leaves this helper but not the test that called it, which goes on without
        // the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& relative) const {
        QFile file(path(relative));
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
    RecordingReportHost m_host;
};

TEST_F(FileCopy, AFolderIsCopiedWithEverythingInIt) {
    write("from/a.txt", "alpha");
    write("from/.hidden", "h");
    write("from/sub/b.txt", "beta");
    QDir().mkpath(path("from/empty"));

    EXPECT_TRUE(fileUtilsCopyFileOrFolder(path("from"), path("to")));
    EXPECT_EQ(read("to/a.txt"), "alpha");
    EXPECT_EQ(read("to/.hidden"), "h");
    EXPECT_EQ(read("to/sub/b.txt"), "beta");
    EXPECT_TRUE(QFileInfo(path("to/empty")).isDir());
}

TEST_F(FileCopy, AFileGoesIntoAFolderUnderItsOwnNameAndReplacesNothing) {
    write("a.txt", "alpha");
    QDir().mkpath(path("folder"));
    EXPECT_TRUE(fileUtilsCopyFileOrFolder(path("a.txt"), path("folder")));
    EXPECT_EQ(read("folder/a.txt"), "alpha");
    // The target does not exist here, so its last part becomes the name of the copy; above it was
    // a folder, and the file kept its own name inside it.
    EXPECT_TRUE(fileUtilsCopyFileOrFolder(path("a.txt"), path("renamed.txt")));
    EXPECT_EQ(read("renamed.txt"), "alpha");

    write("other.txt", "keep me");
    EXPECT_FALSE(fileUtilsCopyFileOrFolder(path("a.txt"), path("other.txt")));
    EXPECT_EQ(read("other.txt"), "keep me");
    EXPECT_FALSE(fileUtilsCopyFileOrFolder(path("missing"), path("x")));
    // The refusals above are told through the return value alone; no report may reach the user.
    EXPECT_TRUE(m_host.shownReports.isEmpty());
}

TEST_F(FileCopy, CopiesAreNeverWorldWritable) {
    write("from/shared.txt", "s");
    // Opens every permission group, so the result does not depend on the mode the file was created
    // with.
    QFile::setPermissions(path("from"), QFile::Permissions(0x7777));
    QFile::setPermissions(path("from/shared.txt"), QFile::Permissions(0x6666));
    ASSERT_TRUE(fileUtilsCopyFileOrFolder(path("from"), path("to")));
    // Each hex digit is one group, with 4 for read, 2 for write and 1 for execute. Only the last
    // digit, for others, loses its 2: 0x7777 becomes 0x7775 and 0x6666 becomes 0x6664, while the
    // group may still write.
    EXPECT_EQ(QFileInfo(path("to")).permissions() & 0x7777, 0x7775);
    EXPECT_EQ(QFileInfo(path("to/shared.txt")).permissions() & 0x7777, 0x6664);
}

TEST_F(FileCopy, LinksBackUpAndSpecialFilesAreLeftOut) {
    write("from/a.txt", "alpha");
    // The link leads back to the folder that holds it, so a copy that followed it would go round
    // without end.
    ASSERT_TRUE(QFile::link(path("from"), path("from/loop")));
    // Opening a pipe for reading waits until someone writes to it, so treating it as a plain file
    // would hang the copy.
    ASSERT_EQ(mkfifo(path("from/pipe").toLocal8Bit().constData(), 0600), 0);
    // False here means that something was left out, not that nothing was done: the ordinary file
    // beside the link and the pipe is still copied.
    EXPECT_FALSE(fileUtilsCopyFileOrFolder(path("from"), path("to")));
    EXPECT_EQ(read("to/a.txt"), "alpha");
    EXPECT_FALSE(QFileInfo::exists(path("to/loop")));
    EXPECT_FALSE(QFileInfo::exists(path("to/pipe")));
}

TEST_F(FileCopy, ADestinationInsideTheSourceCopiesNothing) {
    write("from/a.txt", "alpha");
    EXPECT_FALSE(fileUtilsCopyFileOrFolder(path("from"), path("from/copy")));
    // This is the source folder itself, spelled another way.
    EXPECT_FALSE(fileUtilsCopyFileOrFolder(path("from"), path("from/../from")));
    EXPECT_FALSE(QFileInfo::exists(path("from/copy")));
    EXPECT_TRUE(fileUtilsCopyFileOrFolder(path("from"), path("from-copy")))
        << "a sibling whose name begins like the source's is not inside it";
}

TEST(ApplicationFile, NamesTheRunningProgramAndItsFolder) {
    const QFileInfo program(fileUtilities::fileUtilsGetApplicationFile());
    EXPECT_TRUE(program.isFile() && program.isExecutable()) << program.filePath().toStdString();
    EXPECT_EQ(fileUtilities::fileUtilsGetApplicationFolder(), program.absolutePath());
}

} // namespace
} // namespace pax

/*
 * Checks, on real files in a temporary folder, how Macintosh metadata and resource forks are kept
 * beside an ordinary file in a sidecar named with a leading "._". The fixture's helpers write and
 * read whole forks through the class under test, while QFileInfo and stat look at the disk
 * directly. The tests cover when the sidecar appears and goes, that a fork is replaced only by a
 * successful close, the error codes, and a wrapper that injects faults.
 */
#include "platform/macfile/AppleDoubleFiles.h"
#include "platform/macfile/MacResult.h"
#include "tests/support/FaultInjectingMacFiles.h"
#include "tests/support/FileSizeCap.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pax {
namespace {

class AppleDoubleFilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Made with QFile and not through AppleDoubleFiles, so the file starts without a sidecar.
    // Leaving the function destroys the QFile, which flushes and closes it before the caller uses
    // the path.
    QString plainFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QByteArray readFork(const QString& file, Fork which) {
        std::unique_ptr<OpenFork> fork;
        EXPECT_EQ(m_files.openFork(file, which, ForkAccess::Read, &fork), macResult::noErr);
        // If the open failed the buffer is empty, and the truncation below cuts it to what the
        // read delivered, so a short read shows up as a shorter result.
        QByteArray bytes(fork ? fork->size() : 0, '\0');
        qint64 delivered = 0;
        if (fork) {
            fork->read(bytes.data(), bytes.size(), &delivered);
        }
        bytes.truncate(delivered);
        return bytes;
    }

    void writeFork(const QString& file, Fork which, const QByteArray& bytes) {
        std::unique_ptr<OpenFork> fork;
        ASSERT_EQ(m_files.openFork(file, which, ForkAccess::Write, &fork), macResult::noErr);
        ASSERT_EQ(fork->write(bytes.constData(), bytes.size()), macResult::noErr);
        ASSERT_EQ(fork->close(), macResult::noErr);
    }

    static mode_t modeOf(const QString& file) {
        struct stat st {};
        ::stat(QFile::encodeName(file).constData(), &st);
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky. As st starts zeroed, a failed stat gives 0.
        return st.st_mode & 07777;
    }

    QTemporaryDir m_dir;
    AppleDoubleFiles m_files;
};

TEST_F(AppleDoubleFilesTest, APlainFileHasNoMetadataAndGetsNoSidecar) {
    const QString file = plainFile("plain.txt", "hello");
    MacFileInfo info;
    ASSERT_EQ(m_files.readInfo(file, &info), macResult::noErr);
    EXPECT_EQ(info.finder, FinderInfo());
    EXPECT_EQ(info.modificationDate, macDates::fromDateTime(QFileInfo(file).lastModified()));
    EXPECT_NE(info.creationDate, 0);

    // Writing back what was read, an empty comment and an empty resource fork adds nothing that
    // needs storing, so no sidecar may appear.
    EXPECT_EQ(m_files.writeInfo(file, info), macResult::noErr);
    EXPECT_EQ(m_files.writeComment(file, QByteArray()), macResult::noErr);
    writeFork(file, Fork::Resource, QByteArray());
    EXPECT_FALSE(QFileInfo::exists(path("._plain.txt")));
    EXPECT_EQ(readFork(file, Fork::Resource), QByteArray());
    EXPECT_EQ(readFork(file, Fork::Data), "hello");
}

TEST_F(AppleDoubleFilesTest, MetadataAndResourceForkLiveInTheSidecarAndSurviveEachOther) {
    const QString file = plainFile("doc", "data");
    MacFileInfo info;
    info.finder = {0x54455854, 0x74747874, 0x4000, 10, 20, 3};
    info.extended.flags = 0x0081;
    info.creationDate = 3500000000;
    info.modificationDate = 3600000000;

    // Metadata written while the resource fork is being written is kept when it lands.
    std::unique_ptr<OpenFork> fork;
    ASSERT_EQ(m_files.openFork(file, Fork::Resource, ForkAccess::Write, &fork), macResult::noErr);
    fork->write("resource bytes", 14);
    ASSERT_EQ(m_files.writeInfo(file, info), macResult::noErr);
    ASSERT_EQ(m_files.writeComment(file, "note"), macResult::noErr);
    ASSERT_EQ(fork->close(), macResult::noErr);
    // And a later metadata write keeps the resource fork.
    info.finder.flags = 0x0100;
    ASSERT_EQ(m_files.writeInfo(file, info), macResult::noErr);

    MacFileInfo back;
    ASSERT_EQ(m_files.readInfo(file, &back), macResult::noErr);
    EXPECT_EQ(back, info);
    QByteArray comment;
    ASSERT_EQ(m_files.readComment(file, &comment), macResult::noErr);
    EXPECT_EQ(comment, "note");
    EXPECT_EQ(readFork(file, Fork::Resource), "resource bytes");
    EXPECT_EQ(readFork(file, Fork::Data), "data");
    EXPECT_EQ(modeOf(path("._doc")), 0600u);

    // Clearing everything removes the sidecar again.
    writeFork(file, Fork::Resource, QByteArray());
    ASSERT_EQ(m_files.writeComment(file, QByteArray()), macResult::noErr);
    // The default info is the last thing to clear: fork and comment are already gone, and a
    // sidecar with nothing left to hold is deleted.
    ASSERT_EQ(m_files.writeInfo(file, MacFileInfo()), macResult::noErr);
    EXPECT_FALSE(QFileInfo::exists(path("._doc")));
}

TEST_F(AppleDoubleFilesTest, AWrittenForkReplacesTheOldOneWholeOnlyWhenClosed) {
    const QString file = plainFile("long", QByteArray(5000, 'o'));
    std::unique_ptr<OpenFork> fork;
    ASSERT_EQ(m_files.openFork(file, Fork::Data, ForkAccess::Write, &fork), macResult::noErr);
    fork->write("short", 5);
    // The five bytes are written but not yet in place: the file keeps its old size until the
    // close.
    EXPECT_EQ(QFileInfo(file).size(), 5000);
    fork.reset(); // dropped without close: the old fork stays
    EXPECT_EQ(readFork(file, Fork::Data), QByteArray(5000, 'o'));

    writeFork(file, Fork::Data, "short");
    EXPECT_EQ(readFork(file, Fork::Data), "short");
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(AppleDoubleFilesTest, AForkCutShortByAFullDiskLeavesTheOldForksWhole) {
    const QString file = plainFile("notes", QByteArray(100, 'd'));
    writeFork(file, Fork::Resource, QByteArray(100, 'r'));
    for (Fork which : {Fork::Data, Fork::Resource}) {
        std::unique_ptr<OpenFork> fork;
        ASSERT_EQ(m_files.openFork(file, which, ForkAccess::Write, &fork), macResult::noErr);
        // The cap of 4096 bytes leaves room for the old forks of 100 bytes but not for 20000. It
        // ends with each pass of the loop, before the forks are read back.
        testing::FileSizeCap cap(4096);
        fork->write(QByteArray(20000, 'x').constData(), 20000);
        // The result of the write is not looked at, as the failure may surface there or only
        // later; the close has to report it in either case.
        EXPECT_NE(fork->close(), macResult::noErr);
    }
    EXPECT_EQ(readFork(file, Fork::Data), QByteArray(100, 'd'));
    EXPECT_EQ(readFork(file, Fork::Resource), QByteArray(100, 'r'));
}

TEST_F(AppleDoubleFilesTest, CreatesFilesOnceAndReportsMissingOnes) {
    const QString file = path("new");
    ASSERT_EQ(m_files.createFile(file, 0x3F3F3F3F, 0x3F3F3F3F), macResult::noErr);
    EXPECT_EQ(modeOf(file), 0600u);
    MacFileInfo info;
    m_files.readInfo(file, &info);
    EXPECT_EQ(info.finder.type, 0x3F3F3F3Fu);
    EXPECT_EQ(m_files.createFile(file, 0, 0), macResult::dupFNErr);

    const QString missing = path("missing");
    // A value that differs from the default shows that the failed read resets info instead of
    // leaving it as it was.
    info.finder.type = 1;
    EXPECT_EQ(m_files.readInfo(missing, &info), macResult::fnfErr);
    EXPECT_EQ(info, MacFileInfo());
    std::unique_ptr<OpenFork> fork;
    for (Fork which : {Fork::Data, Fork::Resource}) {
        for (ForkAccess access : {ForkAccess::Read, ForkAccess::Write}) {
            EXPECT_EQ(m_files.openFork(missing, which, access, &fork), macResult::fnfErr);
            EXPECT_EQ(fork, nullptr);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(AppleDoubleFilesTest, PlainPermissionsAreNeverExecutableAndFollowTheUmask) {
    const QString file = plainFile("tool", "#!/bin/sh\n");
    ::chmod(QFile::encodeName(file).constData(), 06777);
    // The umask belongs to the whole process, so the old value is kept and put back at the end.
    const mode_t saved = ::umask(022);
    EXPECT_EQ(AppleDoubleFiles::currentUmask(), 022);
    EXPECT_EQ(m_files.setPlainPermissions(file), macResult::noErr);
    // The mode 06777 becomes 0666 less the umask's bits: 0644 with 022, and 0600 with 077 below.
    // The execute, setuid and setgid bits are gone.
    EXPECT_EQ(modeOf(file), 0644u);
    ::umask(077);
    EXPECT_EQ(m_files.setPlainPermissions(file), macResult::noErr);
    EXPECT_EQ(modeOf(file), 0600u);
    ::umask(saved);
}

TEST_F(AppleDoubleFilesTest, InjectedFaultsStopReadsFailOpensAndRefuseWrites) {
    const QString file = plainFile("f", QByteArray(100, 'x'));
    FaultInjectingMacFiles faulty(m_files);
    faulty.stopReadsAfter(60, macResult::ioErr);
    std::unique_ptr<OpenFork> fork;
    ASSERT_EQ(faulty.openFork(file, Fork::Data, ForkAccess::Read, &fork), macResult::noErr);
    EXPECT_EQ(fork->size(), 100);
    char buffer[100];
    qint64 delivered = 0;
    // Reaching the limit of 60 is not an error yet: this read of 100 succeeds with 60 bytes, and
    // the next one fails with none.
    EXPECT_EQ(fork->read(buffer, 100, &delivered), macResult::noErr);
    EXPECT_EQ(delivered, 60);
    EXPECT_EQ(fork->read(buffer, 100, &delivered), macResult::ioErr);
    EXPECT_EQ(delivered, 0);

    faulty.failWritesAfter(3, macResult::dskFulErr);
    ASSERT_EQ(faulty.openFork(file, Fork::Data, ForkAccess::Write, &fork), macResult::noErr);
    EXPECT_EQ(fork->write("abc", 3), macResult::noErr);
    // The first write used up the three bytes allowed.
    EXPECT_EQ(fork->write("d", 1), macResult::dskFulErr);

    faulty.failOpen(Fork::Resource, ForkAccess::Write, macResult::permErr);
    EXPECT_EQ(faulty.openFork(file, Fork::Resource, ForkAccess::Write, &fork), macResult::permErr);
    // Until this open, fork held the writer from above, so null shows that a failed open clears
    // it.
    EXPECT_EQ(fork, nullptr);
}

} // namespace
} // namespace pax

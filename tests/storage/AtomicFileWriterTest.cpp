#include "platform/AtomicFileWriter.h"
#include "storage/fHash.h"
#include "storage/fileHash.h"
#include "tests/support/FileSizeCap.h"
#include "tests/support/RecordingFileTagger.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::fileBytes;
using testing::FileSizeCap;
using testing::folderItems;

class AtomicFileWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QTemporaryDir folder;
};

TEST_F(AtomicFileWriterTest, ASaveCutShortLeavesTheOldFileWhole) {
    fileHash store(path("settings"));
    store.set("logLevel", qint32(4));
    ASSERT_TRUE(store.save());
    const QByteArray before = fileBytes(path("settings"));
    for (int i = 0; i < 2000; ++i) {
        store.set(QStringLiteral("key%1").arg(i), QStringLiteral("a value to fill the disk"));
    }
    bool saved = true;
    {
        FileSizeCap cap(4096);
        saved = store.save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileBytes(path("settings")), before);
    EXPECT_EQ(folderItems(folder.path()), QStringList{"settings"}); // no temporary file left
    EXPECT_TRUE(store.save());
    EXPECT_GT(fileBytes(path("settings")).size(), 4096);
}

TEST_F(AtomicFileWriterTest, AKeyFileCutShortKeepsItsOldValue) {
    fHash store(path("messages"), "ttxt", "TEXT");
    store.set("m1", "short");
    {
        FileSizeCap cap(64);
        store.set("m1", QString(1000, u'x'));
    }
    EXPECT_EQ(store.get("m1"), Variant("short"));
    EXPECT_EQ(folderItems(path("messages")), QStringList{"m1"});
}

TEST_F(AtomicFileWriterTest, FilesAreOwnerOnlyAndOnlyNewOnesAreTagged) {
    RecordingFileTagger::Installed installed;
    AtomicFileWriter writer;
    const FileType prefs{"TEXT", "R*ch"};
    ASSERT_TRUE(writer.replaceFile(path("new"), "one", prefs));
    EXPECT_EQ(testing::modeOf(path("new")), 0600u);

    testing::writeBytes(path("old"), "shared");
    QFile::setPermissions(path("old"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther);
    ASSERT_TRUE(writer.replaceFile(path("old"), "mine", prefs));
    EXPECT_EQ(testing::modeOf(path("old")), 0600u);
    EXPECT_EQ(fileBytes(path("old")), QByteArray("mine"));
    EXPECT_EQ(installed.tagger->paths, QStringList{path("new")});

    EXPECT_FALSE(writer.replaceFile(path("missing/x"), "y", prefs));
}

} // namespace
} // namespace pax

/*
 * Runs the stores against a disk that takes no more data and checks that a failed save is reported
 * and leaves the stored value readable. Real files in a temporary folder meet a FileSizeCap that
 * lasts for one inner scope, while the cached store gets a FaultInjectingFiles whose fullAt makes
 * its writes fail on demand. In both cases a good value is stored first, so that there is
 * something to lose.
 */
#include "storage/fHash.h"
#include "storage/fileHash.h"
#include "storage/storedHash.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/FileSizeCap.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::fileBytes;
using testing::FileSizeCap;
using testing::folderItems;

class FullDiskTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QTemporaryDir folder;
};

TEST_F(FullDiskTest, ASaveCutShortLeavesTheOldFileWhole) {
    fileHash store(path("settings"));
    store.set("logLevel", qint32(4));
    ASSERT_TRUE(store.save());
    const QByteArray before = fileBytes(path("settings"));
    // The values alone come to 2000 * 24 = 48000 bytes, far past the cap of 4096, so the save has
    // to fail.
    for (int i = 0; i < 2000; ++i) {
        store.set(QStringLiteral("key%1").arg(i), QStringLiteral("a value to fill the disk"));
    }
    bool saved = true;
    {
        // The cap ends with this scope; the last save of the test needs it gone to succeed.
        FileSizeCap cap(4096);
        saved = store.save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileBytes(path("settings")), before);
    EXPECT_EQ(folderItems(folder.path()), QStringList{"settings"}); // no temporary file left
    EXPECT_TRUE(store.save());
    EXPECT_GT(fileBytes(path("settings")).size(), 4096);
}

TEST_F(FullDiskTest, AKeyFileCutShortKeepsItsOldValue) {
    fHash store(path("messages"), "ttxt", "TEXT");
    store.set("m1", "short");
    {
        FileSizeCap cap(64);
        store.set("m1", QString(1000, u'x'));
    }
    EXPECT_EQ(store.get("m1"), Variant("short"));
    EXPECT_EQ(folderItems(path("messages")), QStringList{"m1"});
}

TEST_F(FullDiskTest, AFailedWriteIsToldAndTheCacheInFrontKeepsWhatTheDiskHolds) {
    const auto disk = std::make_shared<FaultInjectingFiles>();
    const auto store = std::make_shared<fHash>(path("envelopes"), "ttxt", "TEXT", disk);
    QStringList told;
    store->setFailureLog([&](const QString& text) { told.append(text); });
    storedHash cached(store);
    EXPECT_TRUE(cached.put("e1", "first"));

    disk->fullAt = [](const QString&) { return true; };
    EXPECT_FALSE(cached.put("e1", "second"));
    EXPECT_EQ(cached.get("e1"), Variant("first")) << "not the value that never reached the disk";
    // This put goes to the store itself, past the cache: a new key whose write fails must not
    // count as defined.
    EXPECT_FALSE(store->put("e2", "new"));
    EXPECT_FALSE(store->defined("e2"));
    EXPECT_EQ(told, QStringList({"could not write e1", "could not write e2"}));
}

} // namespace
} // namespace pax

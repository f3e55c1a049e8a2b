/*
 * Checks a cache laid over a store that keeps one file per key, by comparing what the cache
 * answers with what the files hold. The tests change the files or the store directly, so an answer
 * that differs from the files must have come from the cache. The first fixture covers reading, key
 * order, deletion and a change of store; the second counts writes to check delayed ones. Members
 * are initialised in the order they are declared, so in both fixtures the files must come before
 * the store, and the store before the cache.
 */
#include "storage/storedHash.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/RecordingReportHost.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

// The store behind the cache keeps its files in memory.
class StoredHashTest : public ::testing::Test {
protected:
    const QString root = QStringLiteral("/envelopes");
    // Goes straight to the files, so neither the store nor the cache is told that the key has
    // gone.
    void removeFile(const QString& name) { files->remove(root + u'/' + name); }

    std::shared_ptr<MemoryFiles> files = std::make_shared<MemoryFiles>();
    std::shared_ptr<fHash> store = std::make_shared<fHash>(root, "ttxt", "TEXT", files);
    storedHash cache{store};
};

TEST_F(StoredHashTest, AKeyIsReadOnceUntilDroppedFromTheCache) {
    store->set("e1", "first");
    store->set("e2", "second");
    EXPECT_EQ(cache.get("e1"), Variant("first"));
    EXPECT_EQ(cache.get("e2"), Variant("second"));
    // Both values are cached by now, so with the files gone a later read can find them only in the
    // cache.
    removeFile("e1");
    removeFile("e2");
    EXPECT_EQ(cache.get("e1"), Variant("first"));
    // Drops one key alone: e1 is looked up in the folder again and not found, while e2 is still
    // answered from the cache.
    cache.deleteCache("e1");
    EXPECT_TRUE(cache.get("e1").isNil());
    EXPECT_EQ(cache.get("e2"), Variant("second"));
    cache.clearCache();
    EXPECT_TRUE(cache.get("e2").isNil());
}

TEST_F(StoredHashTest, AMissingKeyIsCachedAsNil) {
    // This lookup itself leaves a nil entry behind, which is why the key then counts as defined
    // although the length, taken from the store, is still 0.
    EXPECT_TRUE(cache.get("gone").isNil());
    EXPECT_TRUE(cache.defined("gone"));
    EXPECT_EQ(cache.len(), 0);
    store->set("gone", true); // written behind the cache's back
    EXPECT_TRUE(cache.get("gone").isNil());
}

TEST_F(StoredHashTest, KeyOrderComesFromTheFolderUntilEveryKeyIsCached) {
    for (const char* key : {"c", "a", "b"}) {
        store->set(key, true);
    }
    // With two of three keys cached the cache can't list them all, so the folder's order is used.
    // Reading a completes it, and the order becomes that of the first reads: c, b, a. Pairs are
    // numbered from 0, so pair 2 is a.
    cache.get("c");
    cache.get("b");
    QStringList keys;
    cache.keysAsStringList(keys);
    EXPECT_EQ(keys, QStringList({"a", "b", "c"})); // the folder's order
    cache.get("a");
    keys.clear();
    cache.keysAsStringList(keys);
    EXPECT_EQ(keys, QStringList({"c", "b", "a"})); // the cache's order
    QString key;
    Variant value;
    cache.nthPair(2, key, value);
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, Variant(true));
}

TEST_F(StoredHashTest, WritesAndDeletionsReachTheDiskAtOnce) {
    cache.set("e1", qint32(1));
    cache.set("e2", qint32(2));
    // A second store over the same files shares nothing with the cache, so it sees only what has
    // really been written.
    fHash other(root, "ttxt", "TEXT", files);
    EXPECT_EQ(other.get("e1"), Variant(qint32(1)));
    cache.deleteKey("e1");
    EXPECT_FALSE(other.defined("e1"));
    EXPECT_FALSE(cache.defined("e1"));

    cache.clearCache();
    EXPECT_EQ(other.len(), 1);
    // Brings e2 back into the cache, so that clear has both a cached entry and a file to remove.
    cache.get("e2");
    cache.clear();
    EXPECT_EQ(other.len(), 0);
    EXPECT_FALSE(cache.defined("e2"));

    const auto clone = cache.clone();
    EXPECT_EQ(clone->len(), 0);
}

TEST_F(StoredHashTest, SetStoreEmptiesTheCache) {
    cache.set("e1", qint32(1));
    // The new store's folder holds no e1, so the key could be found only if an entry of the old
    // store had stayed in the cache.
    auto second = std::make_shared<fHash>("/second", "a", "b", files);
    cache.setStore(second);
    EXPECT_FALSE(cache.defined("e1"));
    EXPECT_EQ(cache.store(), second);
}

// Changes put soon cost one write each key, whole, at writeUnwritten; until then the file holds
// the last written value, and whatever supersedes them is never undone by that write.
class StoredHashWriteBehindTest : public ::testing::Test {
protected:
    std::shared_ptr<FaultInjectingFiles> faulty =
        std::make_shared<FaultInjectingFiles>(std::make_shared<MemoryFiles>());
    std::shared_ptr<fHash> store = std::make_shared<fHash>("/envelopes", "ttxt", "TEXT", faulty);
    storedHash cache{store};
};

TEST_F(StoredHashWriteBehindTest, ChangesPutSoonAreWrittenOnceAndNeverOverADeletion) {
    cache.set("kept", qint32(0));
    cache.set("deleted", qint32(0));
    cache.set("put", qint32(0));
    // The three set calls above have already been counted as writes.
    faulty->writes = 0;

    // Twelve puts, three for each key, must cause no write; each key is left with 3 as its
    // unwritten value.
    for (qint32 round = 1; round <= 3; ++round) {
        for (const char* key : {"kept", "deleted", "put", "new"}) {
            cache.putSoon(key, round);
        }
    }
    cache.putSoon("KEPT", qint32(4)); // one key, any spelling
    EXPECT_EQ(faulty->writes, 0);
    EXPECT_EQ(cache.get("kept"), Variant(qint32(4)));
    EXPECT_EQ(store->get("kept"), Variant(qint32(0)));
    EXPECT_FALSE(store->defined("new"));
    cache.deleteKey("deleted");
    cache.put("put", qint32(9));
    // The put of 9 was written at once and is not to be counted below. Two unwritten keys remain,
    // kept and new, hence two writes.
    faulty->writes = 0;

    EXPECT_TRUE(cache.writeUnwritten());
    EXPECT_EQ(faulty->writes, 2);
    EXPECT_EQ(store->get("kept"), Variant(qint32(4)));
    EXPECT_EQ(store->get("new"), Variant(qint32(3)));
    EXPECT_FALSE(store->defined("deleted"));
    EXPECT_EQ(store->get("put"), Variant(qint32(9)));
    EXPECT_FALSE(cache.hasUnwritten());
    // With nothing left to write the call still succeeds, and the count stays at 2.
    EXPECT_TRUE(cache.writeUnwritten());
    EXPECT_EQ(faulty->writes, 2);
}

TEST_F(StoredHashWriteBehindTest, AFailedWriteKeepsTheOldFileAndIsTriedAgain) {
    cache.set("a", qint32(0));
    cache.putSoon("a", qint32(1));
    cache.putSoon("b", qint32(1));
    faulty->writes = 0;
    // Writes are numbered from 1 after the reset, so the one for a fails and the one for b, number
    // 2, still goes through. The second attempt writes a alone, which makes 3.
    faulty->failingWrite = 1;

    EXPECT_FALSE(cache.writeUnwritten());
    EXPECT_EQ(store->get("a"), Variant(qint32(0))) << "the old file, whole";
    EXPECT_EQ(store->get("b"), Variant(qint32(1)));
    EXPECT_EQ(cache.get("a"), Variant(qint32(1)));
    EXPECT_TRUE(cache.hasUnwritten());

    EXPECT_TRUE(cache.writeUnwritten());
    EXPECT_EQ(store->get("a"), Variant(qint32(1)));
    EXPECT_EQ(faulty->writes, 3);

    // Dropping a key from the cache, or the cache, writes it first.
    cache.putSoon("a", qint32(2));
    cache.deleteCache("a");
    cache.putSoon("b", qint32(2));
    cache.clearCache();
    EXPECT_EQ(store->get("a"), Variant(qint32(2)));
    EXPECT_EQ(store->get("b"), Variant(qint32(2)));
}

TEST_F(StoredHashTest, WithoutAStoreFailuresAreReported) {
    RecordingReportHost host;
    storedHash bare(nullptr);
    bare.set("k", Variant());
    EXPECT_TRUE(bare.defined("k")); // the cache took it before the failure
    EXPECT_TRUE(bare.get("other").isNil());
    EXPECT_EQ(bare.len(), 0);
    bare.clear();
    // The list is compared whole, so the calls to defined and clear must add no report of their
    // own.
    EXPECT_EQ(
        host.shownReports,
        QStringList({"NilObjectException in storedHash.set:k:v::s::  storedHash: no store is set",
                     "NilObjectException in storedHash.get:  storedHash: no store is set",
                     "NilObjectException in storedHash.len:  storedHash: no store is set"}));
}

} // namespace
} // namespace pax

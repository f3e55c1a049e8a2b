/*
 * Checks a table that finds keys whatever their letter case yet keeps insertion order and first
 * spelling, the hash index behind large tables, and the values stored in them. The dictionary
 * tests compare lookups by key with the order of the keys, because a removal shifts later
 * positions and both views must still agree. The index is tested alone with hand-picked hashes,
 * which makes collisions certain.
 */
#include "core/Dictionary.h"
#include "core/foldedHashIndex.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

TEST(Dictionary, KeysIgnoreLetterCaseAndKeepTheirFirstSpelling) {
    Dictionary d;
    d.setValue("LogLevel", 4);
    d.setValue("loglevel", 5);
    EXPECT_EQ(d.count(), 1);
    EXPECT_EQ(d.keyAt(0), "LogLevel");
    EXPECT_EQ(d.value("LOGLEVEL").toInteger(), 5);
    EXPECT_TRUE(d.value("absent").isNil());
}

TEST(Dictionary, RemovingKeepsTheOrderOfTheRest) {
    Dictionary d;
    for (const char* key : {"a", "b", "c", "d"}) {
        d.setValue(key, QString::fromUtf8(key));
    }
    EXPECT_TRUE(d.remove("B"));
    EXPECT_FALSE(d.remove("b"));
    EXPECT_EQ(d.keys(), QStringList({"a", "c", "d"}));
    // "d" moved from position 3 to 2 when "b" went, so this lookup fails if positions are not
    // updated.
    EXPECT_EQ(d.value("d").toText(), "d");
    d.setValue("b", 1);
    // A key set again after its removal counts as new and goes to the end, not back to its old
    // place.
    EXPECT_EQ(d.keys(), QStringList({"a", "c", "d", "b"}));
}

// Small tables are searched in place and large ones through an index: both find the same keys,
// non-ASCII ones included, and stay in step through removals.
TEST(Dictionary, FindsKeysCaseBlindAtEverySize) {
    Dictionary d;
    for (int i = 0; i < 40; ++i) {
        d.setValue(QStringLiteral("Key%1").arg(i), i);
        d.setValue(QString::fromUtf8("\u00c4rger%1").arg(i), -i);
        // Looking up earlier keys again while the table grows covers the sizes on both sides of
        // the switch to the index.
        for (int j = 0; j <= i; j += 7) {
            ASSERT_EQ(d.value(QStringLiteral("kEY%1").arg(j)).toInteger(), j) << "at size " << i;
            ASSERT_EQ(d.value(QString::fromUtf8("\u00e4RGER%1").arg(j)).toInteger(), -j);
        }
        ASSERT_FALSE(d.hasKey(QStringLiteral("Key%1x").arg(i)));
    }
    d.setValue(QString::fromUtf8("\u212a"), 1); // KELVIN SIGN folds to k
    EXPECT_EQ(d.value(QStringLiteral("k")).toInteger(), 1);
    EXPECT_EQ(d.value(QStringLiteral("K")).toInteger(), 1);

    for (int i = 0; i < 40; i += 2) {
        // Removing every second "Key" entry leaves gaps all through the order. Key0 was the first
        // entry, so the key set right after it becomes the first one below.
        ASSERT_TRUE(d.remove(QStringLiteral("KEY%1").arg(i)));
    }
    EXPECT_EQ(d.value(QStringLiteral("key39")).toInteger(), 39);
    EXPECT_TRUE(d.value(QStringLiteral("key38")).isNil());
    EXPECT_EQ(d.keyAt(0), QString::fromUtf8("\u00c4rger0"));

    Dictionary small;
    for (const char* key : {"a", "B", "c"}) {
        small.setValue(key, QString::fromUtf8(key));
    }
    EXPECT_TRUE(small.remove("b"));
    EXPECT_EQ(small.value("C").toText(), "c");
    EXPECT_FALSE(small.hasKey("b"));
    // The same fold as above, now in a table of three entries, so the search in place has to agree
    // with the indexed one.
    small.setValue(QString::fromUtf8("\u212a"), 2);
    EXPECT_EQ(small.value(QStringLiteral("K")).toInteger(), 2);
}

// Keys of one hash (collisions a peer may craft) share it: each is found by its own key, and
// removing one leaves the others, whichever of them was filed first.
TEST(foldedHashIndex, KeysOfOneHashStayApart) {
    const QStringList keys = {"a", "b", "c"};
    // Builds the test that find applies to a position. The hash alone cannot tell the three keys
    // apart, so the key at that position has to be compared.
    const auto matches = [&](const QString& key) {
        return [&keys, key](qsizetype at) { return keys[at] == key; };
    };
    for (qsizetype removed = 0; removed < keys.size(); ++removed) {
        foldedHashIndex<qsizetype> index;
        for (qsizetype at = 0; at < keys.size(); ++at) {
            index.insert(7, at);
        }
        // Position 0 is filed under a second hash too; removing it from hash 7 must not take this
        // entry away.
        index.insert(8, 0);
        EXPECT_EQ(index.find(7, matches("c")), 2);
        index.remove(7, removed);
        for (qsizetype at = 0; at < keys.size(); ++at) {
            EXPECT_EQ(index.find(7, matches(keys[at])),
                      at == removed ? std::nullopt : std::optional<qsizetype>(at))
                << "with " << removed << " removed";
        }
        EXPECT_EQ(index.find(8, matches("a")), 0);
        EXPECT_EQ(index.find(9, matches("a")), std::nullopt);
    }
}

TEST(Variant, ConvertsLikeTheFramework) {
    EXPECT_EQ(Variant(40).toText(), "40");
    EXPECT_EQ(Variant("12abc").toInteger(), 12);
    EXPECT_EQ(Variant("x").toNumber(), 0.0);
    EXPECT_TRUE(Variant("TRUE").toBoolean());
    EXPECT_EQ(Variant(Color{255, 128, 0}).toText(), "&h00FF8000");
    EXPECT_TRUE(Variant().toText().isEmpty());
    // A null object reference is stored as Nil, so callers need to test for one kind of nothing.
    EXPECT_EQ(Variant(ObjectRef()).kind(), Variant::Kind::Nil);
}

TEST(Variant, ObjectsAreSharedNotCopied) {
    struct Box : PObject {
        int n = 1;
    };
    auto box = std::make_shared<Box>();
    Variant a(box);
    Variant b = a;
    b.objectAs<Box>()->n = 7;
    EXPECT_EQ(a.objectAs<Box>()->n, 7);
    EXPECT_TRUE(a == b);
}

} // namespace
} // namespace pax

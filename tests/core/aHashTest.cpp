/*
 * Checks a table of values under keys that ignore letter case, reached by key or by index. It also
 * fixes how the operations build on each other: a subclass that replaces a few of them changes
 * what listing, indexing and cloning see. Objects in a table are shared, so a clone has its own
 * entries but the same objects.
 */
#include "core/aHash.h"

#include "core/Exceptions.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace pax {
namespace {

class Shared : public PObject {
public:
    int count = 0;
};

TEST(aHash, KeysIgnoreLetterCaseAndNilIsAValue) {
    aHash table;
    table.set("LogLevel", qint32(4));
    table.set("loglevel", qint32(5));
    table.set("empty", Variant());
    EXPECT_EQ(table.len(), 2);
    EXPECT_EQ(table.nthKey(0), "LogLevel");
    EXPECT_EQ(table.get("LOGLEVEL"), Variant(qint32(5)));
    // get returns Nil for a stored Nil and for an absent key alike, so defined is what tells them
    // apart.
    EXPECT_TRUE(table.defined("EMPTY"));
    EXPECT_TRUE(table.get("empty").isNil());
    EXPECT_TRUE(table.get("absent").isNil());
    EXPECT_FALSE(table.defined("absent"));

    table.deleteKey("absent");
    table.deleteKey("logLEVEL");
    EXPECT_EQ(table.len(), 1);
    table.clear();
    EXPECT_EQ(table.len(), 0);
}

TEST(aHash, PairsByIndex) {
    aHash table;
    table.set("a", qint32(1));
    table.set("b", QString("two"));
    QString key;
    Variant value;
    table.nthPair(1, key, value);
    EXPECT_EQ(key, "b");
    EXPECT_EQ(value, Variant("two"));
    EXPECT_EQ(table.nthValue(0), Variant(qint32(1)));

    QStringList keys{"x", "y"};
    table.keysAsStringList(keys);
    // The keys are added after what the list already holds.
    EXPECT_EQ(keys, QStringList({"x", "y", "a", "b"}));

    // With two entries, 2 is the first index past the end.
    for (qsizetype outside : {qsizetype(-1), qsizetype(2)}) {
        EXPECT_THROW(table.nthKey(outside), OutOfBoundsException);
        EXPECT_THROW(table.nthValue(outside), OutOfBoundsException);
        EXPECT_THROW(table.nthPair(outside, key, value), OutOfBoundsException);
    }
    // The failed calls left the key from the last successful one in place.
    EXPECT_EQ(key, "b");
}

// A table that hides keys starting with "_" and counts its writes, as subclasses replace
// single operations.
class FilteredHash : public aHash {
public:
    int writes = 0;
    void set(const QString& key, const Variant& value) override {
        ++writes;
        aHash::set(key, value);
    }
    qsizetype len() const override { return visibleKeys().size(); }
    QString nthKey(qsizetype index) const override { return visibleKeys().at(index); }

private:
    // The pattern asks for a first character other than an underscore, so an empty key would be
    // hidden too.
    QStringList visibleKeys() const { return theHash().keys().filter(QRegularExpression("^[^_]")); }
};

TEST(aHash, DerivedOperationsFollowTheOverriddenOnes) {
    FilteredHash table;
    table.set("_hidden", qint32(1));
    table.set("shown", qint32(2));
    QStringList keys;
    table.keysAsStringList(keys);
    EXPECT_EQ(keys, QStringList({"shown"}));
    // Index 0 means the first visible key; in the full table it would be the hidden one, with
    // value 1.
    EXPECT_EQ(table.nthValue(0), Variant(qint32(2)));

    const auto copy = table.clone();
    // The clone is filled through the replaced operations, so the hidden entry is left behind, and
    // the result is not a FilteredHash.
    EXPECT_EQ(copy->len(), 1);
    EXPECT_FALSE(std::dynamic_pointer_cast<FilteredHash>(copy));
    copy->set("more", qint32(3));
    // The two writes are those made on the table itself; the one on the copy does not count.
    EXPECT_EQ(table.writes, 2);
    EXPECT_FALSE(table.defined("more"));
}

TEST(aHash, CloneSharesObjects) {
    aHash table;
    auto object = std::make_shared<Shared>();
    table.set("obj", object);
    const auto copy = table.clone();
    copy->get("obj").objectAs<Shared>()->count = 7;
    EXPECT_EQ(object->count, 7);
    // Replacing the entry in the copy leaves the table's own entry pointing to the object.
    copy->set("obj", qint32(0));
    EXPECT_EQ(table.get("obj").objectAs<Shared>(), object);
}

TEST(aHash, InitEmptiesAndATableFitsInAVariant) {
    auto table = std::make_shared<aHash>();
    table->set("k", true);
    const Variant held(table);
    table->init();
    // init empties the table in place, so the variant, which shares it, sees the change.
    EXPECT_EQ(held.objectAs<hash>()->len(), 0);
}

} // namespace
} // namespace pax

/*
 * Checks the list container and the text helpers in listUtilities that work on it. Items are
 * Variants, and most expectations join them with commas through texts, so a wrong order or a
 * missing item shows up in one string. The helpers compare items by their text without regard to
 * letter case, which is why a number can be found by its digits.
 */
#include "core/list.h"

#include "core/Exceptions.h"
#include "core/listUtilities.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

using namespace listUtilities;

QString texts(const list& items) {
    return joinList(items, QStringLiteral(","));
}

// push and pop work at the front, append and shift at the end. After the three insertions the list
// is y,x,z; pop takes y, then shift takes z and x. Taking from an empty list gives nil and does
// not throw.
TEST(list, PushAndPopAtTheFrontShiftFromTheEnd) {
    list items;
    items.push("x");
    items.push("y");
    items.append("z");
    EXPECT_EQ(texts(items), "y,x,z");
    EXPECT_EQ(items.pop(), Variant("y"));
    EXPECT_EQ(items.shift(), Variant("z"));
    EXPECT_EQ(items.shift(), Variant("x"));
    EXPECT_TRUE(items.pop().isNil());
    EXPECT_TRUE(items.shift().isNil());
    EXPECT_EQ(items.ubound(), -1);
}

TEST(list, SetSizeTakesTheLastIndex) {
    list items;
    // The argument is the last index, not the count: 2 gives three items, 0 keeps one, and -1
    // empties the list. New slots are nil.
    items.setSize(2);
    EXPECT_EQ(items.len(), 3);
    EXPECT_TRUE(items.get(2).isNil());

    list five{"a", "b", "c", "d", "e"};
    five.setSize(0);
    EXPECT_EQ(texts(five), "a");
    five.setSize(-1);
    EXPECT_EQ(five.len(), 0);
    EXPECT_THROW(five.setSize(-2), OutOfBoundsException);
}

TEST(list, IndexesOutsideTheListThrow) {
    list items{"a", "b"};
    // Inserting at the length is allowed and appends. From a,b the steps give a,b,end, then
    // front,a,b,end, then front,A,b,end, and removing index 2 leaves front,A,end.
    items.insert(2, "end");
    items.insert(0, "front");
    items.set(1, "A");
    items.remove(2);
    EXPECT_EQ(texts(items), "front,A,end");

    for (qsizetype outside : {qsizetype(-1), qsizetype(3)}) {
        EXPECT_THROW(items.get(outside), OutOfBoundsException);
        EXPECT_THROW(items.set(outside, 1), OutOfBoundsException);
        EXPECT_THROW(items.remove(outside), OutOfBoundsException);
    }
    // With three items, index 3 would still append, so 4 is the first one insert refuses.
    EXPECT_THROW(items.insert(4, 1), OutOfBoundsException);
    EXPECT_THROW(items.insert(-1, 1), OutOfBoundsException);
    EXPECT_EQ(texts(items), "front,A,end");
}

TEST(list, AppendingItselfDoublesOnce) {
    auto items = std::make_shared<list>(list{"a", qint32(1)});
    // The source grows while it is being appended, so the copying has to stop at the original two
    // items.
    items->appendList(*items);
    EXPECT_EQ(texts(*items), "a,1,a,1");
    const Variant held(items);
    EXPECT_EQ(held.objectAs<list>()->len(), 4);
}

TEST(listUtilities, JoinAndSplit) {
    EXPECT_EQ(joinList(list{"a", "b", "c"}, ";"), "a;b;c");
    EXPECT_EQ(joinList(list{"one"}, ";"), "one");
    EXPECT_EQ(joinList(nullptr, ";"), "");

    // A separator at the end adds no empty item, but one at the front or two in a row do.
    // Separators match in either letter case, and an empty separator leaves the text whole.
    const struct {
        const char* text;
        const char* separator;
        QStringList parts;
    } cases[] = {
        {"", ";", {}},
        {";", ";", {""}},
        {"a;;b;", ";", {"a", "", "b"}},
        {";a;;b", ";", {"", "a", "", "b"}},
        {"aXbxc", "x", {"a", "b", "c"}},
        {"a, b, c", ", ", {"a", "b", "c"}},
        {"a;b", "", {"a;b"}},
    };
    for (const auto& c : cases) {
        const list parts = splitList(QString::fromUtf8(c.text), QString::fromUtf8(c.separator));
        QStringList got;
        for (qsizetype i = 0; i < parts.len(); ++i) {
            got.append(parts.get(i).toText());
        }
        EXPECT_EQ(got, c.parts) << c.text << " at " << c.separator;
    }
}

TEST(listUtilities, FindRemoveAndReplaceIgnoreLetterCase) {
    list names{"ann", "bob", qint32(7), "Bob"};
    EXPECT_EQ(findInStringList("BOB", names), 1);
    EXPECT_EQ(findInStringList("7", names), 2);
    EXPECT_FALSE(inStringList("carl", names));

    // Only the first match goes: "bob" is removed and "Bob" stays.
    EXPECT_TRUE(removeFromStringList("BOB", names));
    EXPECT_FALSE(removeFromStringList("carl", names));
    EXPECT_EQ(texts(names), "ann,7,Bob");

    // The replacement does not take the old place: "ann" is removed and "zoe" is appended. When
    // nothing matches, nothing is added.
    EXPECT_TRUE(replaceInStringList("ANN", "zoe", names));
    EXPECT_FALSE(replaceInStringList("ann", "x", names));
    EXPECT_EQ(texts(names), "7,Bob,zoe");
}

TEST(listUtilities, RemovingDuplicatesKeepsFirstOccurrences) {
    list items{"b", "a", "B", "c", "a", qint32(1), "1"};
    stringListRemoveDuplicates(items);
    EXPECT_EQ(texts(items), "b,a,c,1");
    // The integer 1 was the occurrence kept, yet it comes out as text.
    EXPECT_TRUE(items.get(3).isText());

    list empty;
    stringListRemoveDuplicates(empty);
    EXPECT_EQ(empty.len(), 0);
}

TEST(listUtilities, SimilarListsHaveTheSameLengthAndMembers) {
    EXPECT_TRUE(listsSimilar(list{}, list{}));
    // The check runs one way: each member of the first list must occur in the second. So x,x is
    // similar to x,y, but x,y is not similar to x,x, where y is missing.
    EXPECT_TRUE(listsSimilar(list{"x", "x"}, list{"x", "y"}));
    EXPECT_TRUE(listsSimilar(list{"A", "b"}, list{"B", "a"}));
    EXPECT_FALSE(listsSimilar(list{"x", "y"}, list{"x", "x"}));
    EXPECT_FALSE(listsSimilar(list{"x"}, list{"x", "y"}));
}

} // namespace
} // namespace pax

/*
 * Checks the range and the seeding of randomGetter, whose getRandom takes the high bound first and
 * includes both bounds. The range tests collect many draws into a set and look at its size and its
 * ends.
 */
#include "core/randomGetter.h"

#include <gtest/gtest.h>

#include <set>

namespace pax {
namespace {

// Draws often enough that every value of a small range shows up.
std::set<qint32> drawn(randomGetter& random, qint32 high, qint32 low, int times = 20000) {
    std::set<qint32> values;
    for (int i = 0; i < times; ++i) {
        values.insert(random.getRandom(high, low));
    }
    return values;
}

TEST(randomGetter, HighComesFirstAndBothBoundsAreIncluded) {
    // A fixed seed makes the draws repeatable. The three calls below share one generator, so
    // changing the order or number of draws changes what the later ones see.
    randomGetter random(7);
    EXPECT_EQ(drawn(random, 0, 0), std::set<qint32>{0});

    const std::set<qint32> minutes = drawn(random, 15, 2);
    // From 2 to 15 inclusive there are 14 values.
    EXPECT_EQ(minutes.size(), 14u);
    EXPECT_EQ(*minutes.begin(), 2);
    EXPECT_EQ(*minutes.rbegin(), 15);

    const std::set<qint32> labels = drawn(random, 1000, 0);
    EXPECT_EQ(*labels.begin(), 0);
    EXPECT_EQ(*labels.rbegin(), 1000);
    // Of the 1001 possible values a few may stay undrawn, so the bound leaves some slack.
    EXPECT_GT(labels.size(), 990u);
}

TEST(randomGetter, ReversedBoundsDrawFromTheSameRange) {
    randomGetter random(7);
    const std::set<qint32> values = drawn(random, 2, 15);
    EXPECT_EQ(*values.begin(), 2);
    EXPECT_EQ(*values.rbegin(), 15);
}

TEST(randomGetter, SeedDecidesTheDraws) {
    randomGetter a(42);
    randomGetter b(42);
    randomGetter own;
    randomGetter other;
    bool ownDiffer = false;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a.getRandom(1000000, 0), b.getRandom(1000000, 0));
        // One pair of draws could agree by chance, so a difference in any of the eight rounds is
        // enough.
        ownDiffer |= own.getRandom(1000000, 0) != other.getRandom(1000000, 0);
    }
    EXPECT_TRUE(ownDiffer) << "two unseeded getters drew the same values";
}

} // namespace
} // namespace pax

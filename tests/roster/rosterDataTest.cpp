/*
 * Checks the roster's date helpers, which keep a date as a text of decimal seconds and decide
 * which of two changes is newer. Comparing as texts matches time order only while both have the
 * same number of digits.
 */
#include "roster/rosterData.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

TEST(rosterData, DatesAreDigitsAndCompareAsTexts) {
    EXPECT_EQ(rosterDateText(1765970000), "1765970000");
    EXPECT_EQ(rosterDateText(0), "");

    struct Case {
        const char* candidate;
        const char* current;
        bool later;
    };
    // "9" beats "10" because its first character is greater; an empty date is earlier than any
    // other and not later than itself.
    const Case cases[] = {
        {"1765970001", "1765970000", true},
        {"1765970000", "1765970000", false},
        {"9", "10", true}, // as texts, not as numbers
        {"1", "", true},
        {"", "", false},
        {"", "1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLaterRosterDate(c.candidate, c.current), c.later)
            << c.candidate << " vs " << c.current;
    }
}

TEST(rosterData, AChangeMadeHereIsDatedLaterThanTheLast) {
    struct Case {
        qint64 now;
        const char* last;
        const char* date;
    };
    // The result is the greater of now and last + 1: a last date ending in 003 against a clock at
    // 000 gives 004. A last date that is empty or not a number gives now.
    const Case cases[] = {
        {1765970005, "1765970000", "1765970005"}, // the clock is ahead: now
        {1765970000, "1765970000", "1765970001"}, // a second change within the same second
        {1765970000, "1765970003", "1765970004"}, // a peer's clock ran ahead
        {1765970000, "", "1765970000"},           {1765970000, "not a date", "1765970000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextRosterDate(c.now, c.last), c.date) << c.now << " after " << c.last;
    }
}

} // namespace
} // namespace pax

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

} // namespace
} // namespace pax

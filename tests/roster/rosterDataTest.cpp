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

TEST(rosterData, DatesAndValuesFromPeersAreChecked) {
    const qint64 now = 1700000000;
    const struct {
        const char* date;
        std::optional<QString> checked;
    } dates[] = {
        {"", QString()},
        {"1700000000", QStringLiteral("1700000000")},
        {"0001700000000", QStringLiteral("1700000000")},
        {"1700000300", QStringLiteral("1700000300")},
        {"1700000301", QStringLiteral("1700000300")},
        {"99999999999999999999999999", QStringLiteral("1700000300")},
        {"0", QString()},
        {"abc", std::nullopt},
        {"-5", std::nullopt},
        {" 17", std::nullopt},
        {"17.5", std::nullopt},
    };
    for (const auto& c : dates) {
        EXPECT_EQ(checkedRosterDate(QString::fromLatin1(c.date), now), c.checked) << c.date;
    }

    EXPECT_EQ(rosterValueRefusal(rosterKeys::status, QString(1000, u's')), "");
    EXPECT_EQ(rosterValueRefusal(rosterKeys::status, QString(1001, u's')),
              "more than 1000 characters");
    EXPECT_EQ(rosterValueRefusal(rosterKeys::newUsers, QString(1001, u'1')),
              "more than 1000 characters");
    EXPECT_EQ(rosterValueRefusal(rosterKeys::notes, QString(32768, u'n')), "");
    EXPECT_EQ(rosterValueRefusal(rosterKeys::notes, QString(32769, u'n')),
              "more than 32768 characters");
    EXPECT_EQ(rosterValueRefusal(rosterKeys::choices, QStringLiteral("In") + QChar(0)),
              "a NUL character");
}

TEST(rosterData, AChangeMadeHereIsDatedLaterThanTheLast) {
    struct Case {
        qint64 now;
        const char* last;
        const char* date;
    };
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

/*
 * Checks searching and replacing with regular expressions. A search returns the whole match as
 * group 0 followed by the captured groups, with positions counted in UTF-8 bytes, while a
 * replacement edits the caller's text in place. Patterns that do not compile throw to the caller
 * in both.
 */
#include "core/RegExStuff.h"
#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

using namespace RegExStuff;

struct ExpectedGroup {
    QString text;
    // Counted in bytes, not characters; -1 marks a group that took no part in the match.
    qsizetype byteStart;
};

TEST(REsearch, GivesEachGroupWithItsUTF8ByteStart) {
    struct Case {
        QString text;
        QString pattern;
        std::vector<ExpectedGroup> groups; // empty: no match
    };
    // In "Grüße Bob" the B is character 6 but byte 8, because ü and ß take two bytes each. The
    // first case shows that the dot runs across CR LF in a search.
    const Case cases[] = {
        {"name: Bob\r\nnext", "name: (.*)", {{"name: Bob\r\nnext", 0}, {"Bob\r\nnext", 6}}},
        {QString::fromUtf8("Grüße Bob"), "(B)(o)b", {{"Bob", 8}, {"B", 8}, {"o", 9}}},
        {"b", "(a)|(b)", {{"b", 0}, {"", -1}, {"b", 0}}},
        {"a", "(a)|(b)", {{"a", 0}, {"a", 0}, {"", -1}}},
        {"127.0.0.1-20:23142:t=office\r\nfloor 2",
         R"(([0-9]+\.[0-9]+\.[0-9]+\.)([0-9]+)-([0-9]*):([0-9]+):([tf])=(.*))",
         {{"127.0.0.1-20:23142:t=office\r\nfloor 2", 0},
          {"127.0.0.", 0},
          {"1", 8},
          {"20", 10},
          {"23142", 13},
          {"t", 19},
          {"office\r\nfloor 2", 21}}},
        {"nothing", "[0-9]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        const std::optional<RegExMatch> match = REsearch(c.text, c.pattern);
        ASSERT_EQ(match.has_value(), !c.groups.empty());
        if (!match) {
            continue;
        }
        // Has to stop the test on a mismatch, since the loop below indexes both lists.
        ASSERT_EQ(match->groups.size(), c.groups.size());
        for (size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(match->group(qsizetype(i)).text, c.groups[i].text) << "group " << i;
            EXPECT_EQ(match->group(qsizetype(i)).byteStart, c.groups[i].byteStart) << "group " << i;
        }
        EXPECT_THROW(match->group(qsizetype(c.groups.size())), std::out_of_range);
    }
}

TEST(REreplace, ReplacesTheFirstMatchOnly) {
    struct Case {
        QString text;
        QString pattern;
        QString replacement;
        QString result;
    };
    // \1 and \2 insert groups and \0 the whole match. A backslash before another character or at
    // the end stays as it is, so "path" becomes p\x\th.
    const Case cases[] = {
        {"127.168.1.77", R"(^(.*\.).*$)", R"(\1)", "127.168.1."},
        {"a1b2", "[0-9]", "#", "a#b2"},
        {"key=value", R"((\w+)=(\w+))", R"(\2=\1 (\0))", "value=key (key=value)"},
        {"path", "a", R"(\x\)", R"(p\x\th)"},
        {"ab\ncd", "b.c", "X", "ab\ncd"}, // the dot stops at line ends here
        {"none", "[0-9]", "#", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        QString text = c.text;
        REreplace(text, c.pattern, c.replacement);
        EXPECT_EQ(text, c.result);
    }
}

TEST(RegExStuff, RejectedPatternThrowsToTheCaller) {
    EXPECT_THROW(REsearch("text", "(unclosed"), RegExException);
    QString text = "unchanged";
    EXPECT_THROW(REreplace(text, "[z-a]", "x"), RegExException);
    // A rejected pattern must leave the text as it was.
    EXPECT_EQ(text, "unchanged");
}

} // namespace
} // namespace pax

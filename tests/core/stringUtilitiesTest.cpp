/*
 * Checks the text helpers: splitting text into dictionaries and joining them again, writing
 * numbers, finding addresses in running text, copying strings and converting bytes to UTF-8. Most
 * tests run a table of cases and name the current one with SCOPED_TRACE, so a failure shows its
 * input. The rules for letter case differ between the splitting functions, and the tables hold a
 * case for each.
 */
#include "core/stringUtilities.h"

#include <gtest/gtest.h>

#include <limits>

namespace pax {
namespace {

using namespace stringUtilities;

TEST(SplitToDictionaryKeys, EveryItemIsOneKeyWithTheValueTrue) {
    struct Case {
        QString text;
        QString separator;
        QStringList keys;
    };
    // Empty text gives one empty key, and a separator at the end adds none. The separator matches
    // in either letter case, so " and " also splits at " AND ". For keys that differ only in case,
    // the first spelling is kept.
    const Case cases[] = {
        {"ann;bob", ";", {"ann", "bob"}},
        {"", ";", {""}},
        {"ann;;bob;", ";", {"ann", "", "bob"}},
        {"Ann;bob;ANN", ";", {"Ann", "bob"}},
        {"a AND b and c", " and ", {"a", "b", "c"}},
        {"a;b", "", {"a;b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Dictionary keys = splitToDictionaryKeys(c.text, c.separator);
        EXPECT_EQ(keys.keys(), c.keys);
        for (qsizetype i = 0; i < keys.count(); ++i) {
            EXPECT_EQ(keys.valueAt(i), Variant(true));
        }
    }
}

TEST(SplitToDictionary, ReadsPairsAndDropsItemsWithoutThePairSeparator) {
    struct Case {
        QString text;
        QString pairSeparator;
        QString itemSeparator;
        QStringList keys;
        QStringList values;
    };
    // Here both separators must match exactly: with "x" as item separator, "a=1Xb=2" stays one
    // pair. A pair is cut at its first separator, so "d=4=5" gives "4=5". When a key repeats, the
    // last value wins under the first spelling.
    const Case cases[] = {
        {"a=1|b=2|c|d=4=5", "=", "|", {"a", "b", "d"}, {"1", "2", "4=5"}},
        {"", "=", "|", {}, {}},
        {"=x|y=", "=", "|", {"", "y"}, {"x", ""}},
        {"a=1|A=2", "=", "|", {"a"}, {"2"}},
        {"k::v//k2::v2//", "::", "//", {"k", "k2"}, {"v", "v2"}},
        {"a=1Xb=2", "=", "x", {"a"}, {"1Xb=2"}},
        {"aX1|b=2", "x", "|", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Dictionary entries = splitToDictionary(c.text, c.pairSeparator, c.itemSeparator);
        // An assertion, because the loop below indexes c.values by the number of entries read.
        ASSERT_EQ(entries.keys(), c.keys);
        for (qsizetype i = 0; i < entries.count(); ++i) {
            EXPECT_EQ(entries.valueAt(i), Variant(c.values[i]));
        }
    }
}

TEST(JoinDictionary, WritesWhatSplitToDictionaryReadsBack) {
    EXPECT_EQ(joinDictionary(Dictionary(), ":", "/"), "");

    Dictionary one;
    one.setValue("a", 1);
    EXPECT_EQ(joinDictionary(one, ":", "/"), "a:1");
    const Dictionary back = splitToDictionary("a:1", ":", "/");
    EXPECT_EQ(back.keys(), QStringList{"a"});
    // The integer 1 comes back as the text "1": the joined form does not record kinds.
    EXPECT_EQ(back.value("a"), Variant("1"));

    Dictionary data;
    data.setValue("+t", "In");
    data.setValue("+d", 1700000000.0);
    data.setValue("np", true);
    const QString joined = joinDictionary(data, "=", "|");
    // A whole double is written without a decimal point or exponent, and true as "True".
    EXPECT_EQ(joined, "+t=In|+d=1700000000|np=True");
    EXPECT_EQ(joinDictionary(splitToDictionary(joined, "=", "|"), "=", "|"), joined);
}

TEST(SplitPair, SplitsAtTheFirstExactSeparatorOnly) {
    QString key = "old key";
    QString value = "old value";
    // Without an exact match both outputs keep what they held, so a caller must look at the result
    // before using them.
    EXPECT_FALSE(splitPair("aXb", key, value, "x"));
    EXPECT_EQ(key, "old key");
    EXPECT_EQ(value, "old value");

    EXPECT_TRUE(splitPair("k=v=w", key, value, "="));
    EXPECT_EQ(key, "k");
    EXPECT_EQ(value, "v=w");
}

TEST(NumberText, WritesTheStoredForms) {
    EXPECT_EQ(integerToString(40), "40");
    EXPECT_EQ(integerToString(-7), "-7");
    EXPECT_EQ(integerToString(0), "0");
    EXPECT_EQ(integerToString(std::numeric_limits<qint32>::min()), "-2147483648");
    // Doubles are rounded to whole numbers: 12.6 gives 13 and 0.4 gives 0.
    EXPECT_EQ(doubleToString(12.6), "13");
    EXPECT_EQ(doubleToString(0.4), "0");
    EXPECT_EQ(doubleToString(1700000000.0), "1700000000");
    EXPECT_EQ(doubleToString(999999999999999.0), "999999999999999");
}

TEST(FindURL, FindsTheEarliestAddressInCharacters) {
    struct Case {
        QString text;
        qsizetype start;
        QString found; // empty: nothing is found
    };
    const Case cases[] = {
        {"write to joe@www.example.com today", 0, "joe@www.example.com"},
        {"see http://example.com/page, then", 0, "http://example.com/page"},
        {"go to https://example.com.", 0, "https://example.com"},
        {"files at ftp://files.example.org/pub/x.tgz?v=2#top end", 0,
         "ftp://files.example.org/pub/x.tgz?v=2#top"},
        {"try www.example.com/help.", 0, "www.example.com/help"},
        {"mailto:joe@example.com", 0, "mailto:joe@example.com"},
        {QString::fromUtf8("Grüße 😀 von http://example.com"), 0, "http://example.com"},
        {"http://a.org and later www.b.org", 1, "www.b.org"},
        {"no address here", 3, ""},
        {"http://a.org", 12, ""},
        {"http://a.org", 40, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        qsizetype start = c.start;
        // An impossible length, so an untouched output can be recognised when nothing is found.
        qsizetype length = -5;
        const bool found = findURL(c.text, start, length);
        EXPECT_EQ(found, !c.found.isEmpty());
        if (found) {
            EXPECT_EQ(c.text.mid(start, length), c.found);
            EXPECT_EQ(start, c.text.indexOf(c.found, c.start));
        } else {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(length, -5);
        }
    }
}

TEST(FindURL, WalksEveryAddressOfAText) {
    const QString text = "a http://x.org, b www.example.com c joe@y.net.";
    QStringList found;
    qsizetype start = 0;
    qsizetype length = 0;
    while (findURL(text, start, length)) {
        found << text.mid(start, length);
        // The caller moves past the match itself; without this the same address would be found
        // forever. The first match starts at 2 and is 12 long, so the next search begins at 14.
        start += length;
    }
    EXPECT_EQ(found, QStringList({"http://x.org", "www.example.com", "joe@y.net"}));
}

TEST(StringClone, CopySharesNoStorage) {
    const QString original = "shared?";
    QString copy = stringClone(original);
    EXPECT_EQ(copy, original);
    // An ordinary QString copy would share its data until written to, and these pointers would be
    // equal. The check has to come before the write below, which would separate them anyway.
    EXPECT_NE(copy.constData(), original.constData());
    copy[0] = 'S';
    EXPECT_EQ(original, "shared?");
}

TEST(StringToUTF8, ConvertsOtherEncodingsAndLeavesUTF8Alone) {
    struct Case {
        QByteArray bytes;
        TextEncoding encoding;
        QByteArray utf8;
    };
    // Some literals are split before "e" because that letter is a hex digit and would be read as
    // part of the escape in front of it. Bytes marked UTF8 or Unknown pass through as they are,
    // even when they are not valid UTF-8.
    const Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         TextEncoding::UTF8,
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"\xFF\xFE raw", TextEncoding::Unknown, "\xFF\xFE raw"},
        {"caf\xE9", TextEncoding::Latin1, "caf\xC3\xA9"},
        // Ä, •, no-break space, €, the private-use 0xF0, ˇ; CR stays a CR.
        {"\x80\xA5\xCA\xDB\xF0\xFF\r", TextEncoding::MacRoman,
         "\xC3\x84\xE2\x80\xA2\xC2\xA0\xE2\x82\xAC\xEF\xA3\xBF\xCB\x87\r"},
        {"Gr\x9F\xA7"
         "e",
         TextEncoding::MacRoman,
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        QByteArray bytes = c.bytes;
        stringToUTF8(bytes, c.encoding);
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(bytes.toHex(), c.utf8.toHex());
    }
}

} // namespace
} // namespace pax

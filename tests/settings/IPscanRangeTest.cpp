/*
 * Checks how scan ranges are read from text, written back, gathered into a list and expanded to
 * numbered addresses. The single-range tests compare all fields through expectFields(), while the
 * list tests turn their results back into strings with texts() or addressesOf(). Both of these
 * dereference the parsed list, so they need a stored text that isn't empty.
 */
#include "settings/IPscanRange.h"
#include "settings/scanRangeStuff.h"

#include <gtest/gtest.h>

#include <limits>

namespace pax {
namespace {

struct Fields {
    QString prefix;
    qint32 ipstart;
    qint32 ipend;
    qint32 port;
    bool active;
    QString userComment;
};

// The three numbers share one type, so a swapped order here would still compile and make the
// comparisons misleading.
Fields fieldsOf(const IPscanRange& range) {
    return {range.prefix, range.ipstart, range.ipend, range.port, range.active, range.userComment};
}

// The source text is added to every message because the callers loop over many inputs, and it
// shows which one failed.
void expectFields(const IPscanRange& range, const Fields& expected, const QString& text) {
    const Fields got = fieldsOf(range);
    EXPECT_EQ(got.prefix, expected.prefix) << text.toStdString();
    EXPECT_EQ(got.ipstart, expected.ipstart) << text.toStdString();
    EXPECT_EQ(got.ipend, expected.ipend) << text.toStdString();
    EXPECT_EQ(got.port, expected.port) << text.toStdString();
    EXPECT_EQ(got.active, expected.active) << text.toStdString();
    EXPECT_EQ(got.userComment, expected.userComment) << text.toStdString();
}

constexpr qint32 kMax = std::numeric_limits<qint32>::max();

// The rows cover text before the range, a missing end that reads as 0, either case of the flag
// letter, and comments that keep colons, equals signs and line breaks. In the last row 99999999999
// doesn't fit a qint32, so start and port both become 2147483647.
TEST(IPscanRange, ReadsTheFirstRangeFormAnywhereInTheText) {
    const struct {
        QString text;
        Fields expected;
    } cases[] = {
        {"127.168.1.1-40:23142:t=Office", {"127.168.1.", 1, 40, 23142, true, "Office"}},
        {"127.0.0.7-7:23142:f=", {"127.0.0.", 7, 7, 23142, false, ""}},
        {"127.168.1.5-:80:t=x", {"127.168.1.", 5, 0, 80, true, "x"}},
        {"127.0.0.1-254:23142:t=a=b:c", {"127.0.0.", 1, 254, 23142, true, "a=b:c"}},
        {"abc127.0.0.1-2:80:f=", {"127.0.0.", 1, 2, 80, false, ""}},
        {"127.0.0.1-2:80:T=upper", {"127.0.0.", 1, 2, 80, true, "upper"}},
        {"127.0.0.1-2:80:F=", {"127.0.0.", 1, 2, 80, false, ""}},
        {"127.0.0.1-2:80:t=two\r\nlines", {"127.0.0.", 1, 2, 80, true, "two\r\nlines"}},
        {"1.2.3.99999999999-4:99999999999:t=", {"1.2.3.", kMax, 4, kMax, true, ""}},
    };
    for (const auto& c : cases) {
        IPscanRange range;
        EXPECT_TRUE(range.unserialize(c.text)) << c.text.toStdString();
        expectFields(range, c.expected, c.text);
    }
}

TEST(IPscanRange, AFailedReadChangesNothing) {
    IPscanRange range;
    // The object starts with values unlike those in the bad texts, so a read that stored some
    // parts before failing would show.
    ASSERT_TRUE(range.unserialize("127.1.2.3-9:2000:t=kept"));
    // An empty port is refused here, although an empty end after the dash is accepted in the test
    // above.
    for (const QString text : {"", "0-0:0:f=", "127.0.0.1-2:80:x=", "127.0.0-2:80:t=",
                               "127.0.0.1-2::t=", "127.0.0.1:80:t="}) {
        EXPECT_FALSE(range.unserialize(text)) << text.toStdString();
        expectFields(range, {"127.1.2.", 3, 9, 2000, true, "kept"}, text);
    }
}

TEST(IPscanRange, WritesEveryPartAndReadsItsOwnTextBack) {
    IPscanRange range;
    EXPECT_EQ(range.serialize(), "0-0:0:f=");
    EXPECT_FALSE(IPscanRange().unserialize(range.serialize())) << "a new range has no prefix";

    range.prefix = "127.168.1.";
    range.ipstart = 1;
    range.ipend = 40;
    range.port = 23142;
    range.active = true;
    // The colon in the comment must survive the round trip; it can, because the comment is the
    // last part.
    range.userComment = "Office: 2nd floor";
    EXPECT_EQ(range.serialize(), "127.168.1.1-40:23142:t=Office: 2nd floor");
    IPscanRange back;
    ASSERT_TRUE(back.unserialize(range.serialize()));
    expectFields(back, fieldsOf(range), range.serialize());
}

QStringList texts(const std::shared_ptr<list>& ranges) {
    QStringList result;
    for (qsizetype i = 0; i < ranges->len(); ++i) {
        result.append(ranges->get(i).objectAs<IPscanRange>()->serialize());
    }
    return result;
}

TEST(ScanRangeList, KeepsTheOrderOfTheTextAndDropsItemsThatDoNotRead) {
    // Empty text gives a null pointer, whereas text without a readable range gives a list of
    // length 0.
    EXPECT_EQ(scanRangeStuff::getIPscanningRanges(""), nullptr);
    const auto none = scanRangeStuff::getIPscanningRanges("nothing here");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->len(), 0);

    // Both the addresses and the comments run backwards here, so sorting by either would change
    // the joined text.
    const QString stored = "127.0.0.9-9:23142:t=B,127.0.0.1-3:23142:f=A";
    const auto ranges = scanRangeStuff::getIPscanningRanges(stored);
    EXPECT_EQ(texts(ranges).join(scanRangeStuff::kRangeSeparator), stored)
        << "written back in the order shown, the text is unchanged";

    // Splitting at commas leaves "two" as an item of its own, which doesn't read as a range, so
    // the second comment ends at "one".
    EXPECT_EQ(texts(scanRangeStuff::getIPscanningRanges(
                  "127.0.0.1-1:1:t=,,junk,127.0.0.2-2:2:f=one,two,")),
              QStringList({"127.0.0.1-1:1:t=", "127.0.0.2-2:2:f=one"}))
        << "empty items and a comment's text after its comma are dropped";
}

// Returns the addresses in key order and checks on the way that each value equals its position,
// counting from 0.
QStringList addressesOf(const QString& stored) {
    const Dictionary addresses =
        scanRangeStuff::scanAddresses(*scanRangeStuff::getIPscanningRanges(stored));
    QStringList numbered;
    for (qsizetype i = 0; i < addresses.count(); ++i) {
        EXPECT_EQ(addresses.valueAt(i), Variant(qint32(i))) << "numbered in the order first met";
        numbered.append(addresses.keyAt(i));
    }
    return numbered;
}

TEST(ScanRangeList, ExpandsTheActiveRangesToNumberedAddresses) {
    const QString first = "127.0.0.1-3:23142:t=";
    EXPECT_EQ(addressesOf(first), QStringList({"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
    EXPECT_EQ(addressesOf(first + ",127.0.0.1-9:23142:f=off"), addressesOf(first));
    EXPECT_EQ(addressesOf(first + ",127.0.0.2-4:23142:t="),
              QStringList({"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}));
    // The missing end reads as 0, so the first range runs from 5 down to 0 and is as empty as 9-8.
    EXPECT_EQ(addressesOf("127.0.0.5-:23142:t=,127.0.0.9-8:1:t="), QStringList())
        << "an empty or lower end covers no address";
    EXPECT_EQ(addressesOf("127.0.0.3-3:1:t=,127.0.0.1-2:1:t="),
              QStringList({"127.0.0.3", "127.0.0.1", "127.0.0.2"}));
}

TEST(ScanRangeList, ARangeBeyondTheLastAddressNumberIsCutToIt) {
    // Such a list can arrive with another user's settings; it must not fill the memory.
    EXPECT_EQ(addressesOf("127.0.0.253-2147483647:1:t="),
              QStringList({"127.0.0.253", "127.0.0.254", "127.0.0.255"}));
    // The start is already past 255, so cutting the end leaves nothing.
    EXPECT_EQ(addressesOf("127.0.0.256-99999:1:t="), QStringList());

    list ranges;
    auto below = std::make_shared<IPscanRange>();
    below->prefix = "127.0.0.";
    // The lower bound is cut as well: the smallest qint32 is raised to 0, which leaves 0 and 1
    // instead of over two billion steps.
    below->ipstart = std::numeric_limits<qint32>::min();
    below->ipend = 1;
    below->active = true;
    ranges.append(below);
    EXPECT_EQ(scanRangeStuff::scanAddresses(ranges).keys(),
              QStringList({"127.0.0.0", "127.0.0.1"}));
}

} // namespace
} // namespace pax

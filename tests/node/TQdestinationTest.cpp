/*
 * Checks the tab-separated text record of one TQdestination and the rules for its fields. Most
 * tests hand a record to unserialize(), look at the fields and compare serialize() with the
 * expected text, so that reading and writing check each other. The others build a destination by
 * its constructor and follow its availability, its optional data map and what a copy takes over.
 * The tests share no changing state.
 */
#include "node/TQdestination.h"
#include "net/TCPIPaddress.h"
#include "tests/net/SocketFakes.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

// Fourteen fields, so thirteen TABs. Counting from 1, the address is field 4, the colour 5 to 7,
// the flags 11, the data 12, the available flag 13 and the time seen by anyone 14.
const QString kAnn =
    QStringLiteral("Ann\t\t\t127.0.1.7\t0\t127\t127\t\t2.0.1\t3600\ts\t+t=In\t1\t3600");

// Uses EXPECT because ASSERT needs a function that returns nothing. A refused record therefore
// fails the test but still yields a destination.
TQdestination read(const QString& record) {
    TQdestination d;
    EXPECT_TRUE(d.unserialize(record)) << record.toStdString();
    return d;
}

TEST(TQdestination, AFullRecordIsReadAndWrittenBackAsItWas) {
    const TQdestination ann = read(kAnn);
    EXPECT_EQ(ann.name, "Ann");
    EXPECT_EQ(ann.TCPIPdest().ipAddr(), "127.0.1.7");
    EXPECT_EQ(ann.displayColor, (Color{0, 127, 127}));
    EXPECT_EQ(ann.version, "2.0.1");
    EXPECT_EQ(ann.lastTimeSeenByMe, 3600);
    EXPECT_EQ(ann.flags, "s");
    EXPECT_EQ(ann.getData("+t"), "In");
    EXPECT_TRUE(ann.TCPIPdest().available());
    EXPECT_EQ(ann.lastTimeSeenByAnyone, 3600);
    EXPECT_EQ(ann.serialize(), kAnn);
    EXPECT_EQ(ann.serialize().count(u'\t'), 13);
}

TEST(TQdestination, ANewDestinationWritesThirteenTabsAndReadsBackUnseen) {
    TQdestination made(QStringLiteral("Ben"), QString(), QStringLiteral("2.0"), QString(), 0);
    // The record ends in a TAB because a last-seen time of 0 is written as an empty field. That
    // leaves thirteen fields that count, which is enough for reading.
    EXPECT_EQ(made.serialize(), "Ben\t\t\t\t0\t0\t0\t\t2.0\t0\t\t\t0\t");
    TQdestination back;
    ASSERT_TRUE(back.unserialize(made.serialize()));
    EXPECT_EQ(back.lastTimeSeenByAnyone, 0);
    EXPECT_FALSE(back.hasDataMap());
    EXPECT_EQ(back.serialize(), made.serialize());

    // Times are written as whole seconds, and a last-seen time only when that is above 0.
    made.lastTimeSeenByMe = 1.5;
    // The test against 0 comes after rounding: 0.4 becomes 0 and leaves the field empty, while 0.5
    // becomes 1 and is written.
    made.lastTimeSeenByAnyone = 0.4;
    EXPECT_TRUE(made.serialize().endsWith(QStringLiteral("\t2\t\t\t0\t")));
    made.lastTimeSeenByAnyone = 0.5;
    EXPECT_TRUE(made.serialize().endsWith(QStringLiteral("\t0\t1")));
}

TEST(TQdestination, ShortRecordsKeepWhatTheyDoNotCarry) {
    // A second record is read into the same object, so "In", the available flag and 3600 below can
    // only be left from kAnn.
    TQdestination d = read(kAnn);
    // Eleven fields: data, available flag and last-seen time stay; an empty address keeps it.
    EXPECT_TRUE(d.unserialize(QStringLiteral("Ann\tAnnie\t\t\t1\t2\t3\tmac\t2.1\t7200\tx")));
    EXPECT_EQ(d.nickname(), "Annie");
    EXPECT_EQ(d.TCPIPdest().ipAddr(), "127.0.1.7");
    EXPECT_EQ(d.displayColor, (Color{1, 2, 3}));
    EXPECT_EQ(d.lastTimeSeenByMe, 7200);
    EXPECT_EQ(d.flags, "x");
    EXPECT_EQ(d.getData("+t"), "In");
    EXPECT_TRUE(d.TCPIPdest().available());
    EXPECT_EQ(d.lastTimeSeenByAnyone, 3600);

    // Ten fields (an empty piece after the last TAB does not count) are refused and change
    // nothing.
    EXPECT_FALSE(d.unserialize(QStringLiteral("Zed\t\t\t127.0.0.9\t1\t2\t3\t\t2.1\t1\t")));
    EXPECT_FALSE(d.unserialize(QString()));
    // Ann's name and address are still there, so the number of fields is judged before these are
    // assigned.
    EXPECT_EQ(d.name, "Ann");
    EXPECT_EQ(d.TCPIPdest().ipAddr(), "127.0.1.7");
}

TEST(TQdestination, NumbersThatAreNoNumbersReadAsZero) {
    const TQdestination d =
        read(QStringLiteral("Ann\t\t\t\tx\t300\t-4\t\t\tsoon\t\t\tyes\tlater\textra"));
    // Colour parts are held within 0 to 255: "x" gives 0, 300 gives 255 and -4 gives 0. The
    // fifteenth field, "extra", is ignored.
    EXPECT_EQ(d.displayColor, (Color{0, 255, 0}));
    EXPECT_EQ(d.lastTimeSeenByMe, 0);
    EXPECT_FALSE(d.TCPIPdest().available());
    EXPECT_EQ(d.lastTimeSeenByAnyone, 0);
}

TEST(TQdestination, CommentsKeepLineEndsAndBackslashesAndLoseTabs) {
    TQdestination d(QStringLiteral("Ann"), QString(), QString(), QString(), 0);
    d.setUserComments(QStringLiteral("a\tb\r\nc\\d"));
    const QString record = d.serialize();
    // A TAB becomes four spaces for good. A line end is written as backslash and n, so real
    // backslashes are doubled to keep the two apart when the record is read.
    EXPECT_TRUE(record.contains(QStringLiteral("\ta    b\\nc\\\\d\t")));
    EXPECT_EQ(read(record).userComments(), "a    b\r\nc\\d");
}

TEST(TQdestination, DataEntriesSplitAtBarsAndAtTheFirstEqualsSign) {
    const TQdestination d =
        read(QStringLiteral("Ann\t\t\t\t0\t0\t0\t\t\t0\t\ts=|junk|+n=a=b|p=x|P=y\t0\t"));
    EXPECT_EQ(d.getData("s"), "");
    // An empty value and an absent key look alike through getData(). The count of 3 below tells
    // them apart: "s", "+n" and "p" are held, and "junk" without an equals sign is not.
    EXPECT_EQ(d.getData("missing"), "");
    EXPECT_EQ(d.getData("+n"), "a=b");
    EXPECT_EQ(d.getData("p"), "y"); // the later of two spellings of one key
    ASSERT_TRUE(d.data().has_value());
    EXPECT_EQ(d.data()->count(), 3);
    EXPECT_TRUE(d.serialize().contains(QStringLiteral("\ts=|+n=a=b|p=y\t")));
}

TEST(TQdestination, SeparatorsThatReachAFieldNeverShiftTheOthers) {
    // A raw TAB in the version would push the available flag out of field 13, which is why the
    // flag is checked after reading back. Bars, and equals signs in a key, are dropped, so "k=|"
    // becomes "k".
    TQdestination d(QStringLiteral("Ann"), QString(), QStringLiteral("2\t1"), QString(), 0);
    d.setData(QStringLiteral("+n"), QStringLiteral("out\tto|lunch"));
    d.setData(QStringLiteral("k=|"), QStringLiteral("v"));
    d.TCPIPdest().setAvailable(true);
    const QString record = d.serialize();
    EXPECT_EQ(record.count(u'\t'), 13);
    const TQdestination back = read(record);
    EXPECT_EQ(back.version, "2    1");
    EXPECT_EQ(back.getData("+n"), "out    tolunch");
    EXPECT_EQ(back.getData("k"), "v");
    EXPECT_TRUE(back.TCPIPdest().available());
}

TEST(TQdestination, AvailabilityNeedsTheFlagAnAddressAndASighting) {
    testing::FakeNetContext context;
    TQdestination d(QStringLiteral("Ann"), QString(), QString(), QString(), 0);
    EXPECT_EQ(d.makeAddress(23142, context), nullptr);
    EXPECT_EQ(d.getStatus(), "2");

    d.TCPIPdest().setAvailable(true);
    d.TCPIPdest().setIpAddr(QStringLiteral("127.0.0.7"));
    EXPECT_FALSE(d.isAvailable()); // never seen
    // The status and makeAddress() ask for less than isAvailable(): the flag and the address are
    // enough for them, without a sighting.
    EXPECT_EQ(d.getStatus(), "1");
    const auto address = d.makeAddress(23142, context);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->name(), "Ann");
    EXPECT_EQ(address->address(), "127.0.0.7");
    EXPECT_EQ(address->port(), 23142);

    d.touch(1700000000);
    EXPECT_TRUE(d.isAvailable());
    EXPECT_EQ(d.lastTimeSeenByAnyone, 1700000000);
    // From here one condition at a time is taken away while the other two hold.
    d.TCPIPdest().setIpAddr(QString());
    EXPECT_FALSE(d.isAvailable());
    d.TCPIPdest().setIpAddr(QStringLiteral("127.0.0.7"));
    d.TCPIPdest().setAvailable(false);
    EXPECT_FALSE(d.isAvailable());
    EXPECT_EQ(d.makeAddress(23142, context), nullptr);
}

TEST(TQdestination, DataMapComesWithTheFirstValueAndGoesWhole) {
    TQdestination d(QStringLiteral("Ann"), QString(), QString(), QString(), 0);
    d.removeData(QStringLiteral("+t"));
    EXPECT_FALSE(d.hasDataMap());
    // An empty value is still an entry, so it creates the map and is written as "+t=".
    d.setData(QStringLiteral("+t"), QString());
    EXPECT_TRUE(d.hasDataMap());
    EXPECT_TRUE(d.serialize().contains(QStringLiteral("\t+t=\t")));
    // Keys match without regard to case. Removing the last entry leaves an empty map, and
    // clearData() is what drops the map itself.
    d.removeData(QStringLiteral("+T"));
    EXPECT_TRUE(d.hasDataMap());
    EXPECT_EQ(d.data()->count(), 0);
    d.clearData();
    EXPECT_FALSE(d.hasDataMap());
}

TEST(TQdestination, ACopyTakesEverythingButItsIndexAndAlwaysHasData) {
    TQdestination original = read(kAnn);
    original.index = 4;
    original.setNickname(QStringLiteral("Annie"));
    const TQdestination copy(original);
    EXPECT_EQ(copy.serialize(), original.serialize());
    EXPECT_EQ(copy.index, 0);

    original.setData(QStringLiteral("+t"), QStringLiteral("Out"));
    EXPECT_EQ(copy.getData("+t"), "In"); // the data map is the copy's own

    const TQdestination bare(QStringLiteral("Ben"), QString(), QString(), QString(), 0);
    const TQdestination bareCopy(bare);
    EXPECT_TRUE(bareCopy.hasDataMap());
    // The copy has an empty map where the original has none, yet both write an empty data field.
    EXPECT_EQ(bareCopy.serialize(), bare.serialize());
}

} // namespace
} // namespace pax

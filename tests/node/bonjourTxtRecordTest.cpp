/*
 * Checks the packing of a notifier packet into a TXT record, one length byte followed by UTF-8
 * text, and the reading of IPv4 address records. Input that does not fit gives an empty result.
 */
#include "node/bonjourTxtRecord.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

TEST(bonjourTxtRecordTest, ThePacketIsOneLengthPrefixedStringCountedInBytes) {
    const struct {
        QString packet;
        // The ö takes two bytes, so six characters count as 7.
        qsizetype length;
    } cases[] = {{QString(), 0}, {QString(255, u'a'), 255}, {QStringLiteral("J\u00f6rg\r\n"), 7}};
    for (const auto& c : cases) {
        const auto record = bonjourTxtRecord::encode(c.packet);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->size(), c.length + 1);
        // The cast matters for 255, which a signed char would show as -1.
        EXPECT_EQ(quint8(record->at(0)), c.length);
        EXPECT_EQ(bonjourTxtRecord::decode(*record), c.packet);
    }
    EXPECT_FALSE(bonjourTxtRecord::encode(QString(128, QChar(0xe9)))) << "256 bytes";
    EXPECT_EQ(bonjourTxtRecord::decode(QByteArray(1, '\0')), "");
    EXPECT_EQ(bonjourTxtRecord::decode(QByteArray()), "");
}

TEST(bonjourTxtRecordTest, AnAddressRecordIsFourBytes) {
    // The explicit length keeps the zero byte from ending the data early.
    EXPECT_EQ(bonjourTxtRecord::dottedIPv4(QByteArray("\x0a\xc9\x00\xff", 4)), "10.201.0.255");
    EXPECT_EQ(bonjourTxtRecord::dottedIPv4(QByteArray("\x0a\xc9\x00", 3)), "");
}

} // namespace
} // namespace pax

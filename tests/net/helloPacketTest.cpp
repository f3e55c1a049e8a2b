/*
 * Checks helloPacket in both directions: the text it builds from a node, and the fields it reads
 * back from received text. A packet is name, platform, version and flags, each on a line ended by
 * CR LF. Text that fails the checks is still returned whole by packet(), while its name reads as
 * empty.
 */
#include "net/helloPacket.h"
#include "tests/net/FakeNode.h"
#include "tests/net/NetLogCapture.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

TEST(helloPacket, TheNodesPacketIsFourLinesWithAnEmptyPlatform) {
    testing::FakeNode node;
    EXPECT_EQ(helloPacket(node).packet(), "Ann\r\n\r\n2.1\r\ns\r\n");
    EXPECT_FALSE(helloPacket(node).isValid());
    node.flags.clear();
    EXPECT_EQ(helloPacket(node).packet(), "Ann\r\n\r\n2.1\r\n\r\n");
}

TEST(helloPacket, ParsingNeedsFourLines) {
    struct Case {
        const char* text;
        bool valid;
        const char* flags;
    };
    // The fourth line may be empty, but then it needs its own line end: "2.1\r\n\r\n" has empty
    // flags, while "2.1\r\n" stops after three lines.
    const Case cases[] = {
        {"Ann\r\n\r\n2.1\r\ns\r\n", true, "s"},
        {"Ann\r\n\r\n2.1\r\ns", true, "s"},
        {"Ann\r\n\r\n2.1\r\n\r\n", true, ""},
        {"Ann\r\n\r\n2.1\r\ns\r\n.\r\n", true, "s"}, // a ping reply's end line is ignored
        {"Ann\r\n\r\n2.1\r\n", false, ""},
        {"Ann\r\n\r\n2.1", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const helloPacket packet{QString::fromUtf8(c.text)};
        EXPECT_EQ(packet.isValid(), c.valid) << c.text;
        EXPECT_EQ(packet.packet(), QString::fromUtf8(c.text));
        EXPECT_EQ(packet.flags(), c.flags) << c.text;
        if (c.valid) {
            EXPECT_EQ(packet.name(), "Ann");
            EXPECT_EQ(packet.platform(), "");
            EXPECT_EQ(packet.version(), "2.1");
        } else {
            EXPECT_EQ(packet.name(), "");
        }
    }
}

TEST(helloPacket, ANameWithControlCharactersIsRefusedAndLogged) {
    testing::NetLogCapture net(3);
    for (const char* text : {"\nAnn\r\n\r\n2.1\r\ns\r\n", "A\tnn\r\n\r\n2.1\r\ns\r\n"}) {
        EXPECT_FALSE(helloPacket(QString::fromUtf8(text)).isValid()) << text;
    }
    // Built from pieces because a NUL inside a C string would end the text there.
    const helloPacket withNul(QString("Ann") + QChar(0) + "\r\n\r\n2.1\r\ns\r\n");
    EXPECT_FALSE(withNul.isValid());
    EXPECT_TRUE(net.has("helloPacket", "name refused: \\x0aAnn"));
    EXPECT_TRUE(net.has("helloPacket", "name refused: Ann\\x00"));
}

} // namespace
} // namespace pax

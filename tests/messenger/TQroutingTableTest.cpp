/*
 * Checks how the routing setting is read into a table, written back and applied to a message. The
 * table holds either one server for everybody or pairs of destination and server. Routing returns
 * the names to connect to next and, where a server is to pass the message on, writes the forward
 * map and the hop count into the message itself.
 */
#include "messenger/TQroutingTable.h"
#include "net/TQmessage.h"
#include "tests/node/NodeFixture.h"

namespace pax {
namespace {

// Shows which form the table took: null pairs mean a single server, while pairs that exist but are
// empty give "pairs ". Names are not trimmed, so stray blanks stay visible in the comparison.
QString rendered(const TQroutingTable& table) {
    if (!table.pairs()) {
        return QStringLiteral("single ") + table.singleServer();
    }
    QStringList pairs;
    for (qsizetype i = 0; i < table.pairs()->count(); ++i) {
        pairs.append(table.pairs()->keyAt(i) + u'>' + table.pairs()->valueAt(i).toText());
    }
    return QStringLiteral("pairs ") + pairs.join(u' ');
}

// A colon in the text selects the pair form. "P:S,Q" loses Q, which has no server, and in
// "P:S,Q:T,P:R" the later P replaces the server but keeps its place. "P:S:T" splits at the first
// colon, and the rest, "S:T", is unusable, which leaves an empty list of pairs.
TEST(TQroutingTable, TheSettingReadsAsItsFormAndWritesBack) {
    // Has to exist before the tables are built, as the ignored names are logged while the setting
    // is read.
    testing::NetLogCapture log{3};
    const struct {
        const char* text;
        const char* table;
        const char* written;
    } cases[] = {
        {"", "single ", ""},
        {"S", "single S", "S"},
        {"P:S,Q:T", "pairs P>S Q>T", "P:S,Q:T"},
        {"P:S,Q", "pairs P>S", "P:S"},
        {"P:S,Q:T,P:R", "pairs P>R Q>T", "P:R,Q:T"},
        {" P:S ", "pairs  P>S ", " P:S "},
        // Names that could not stand in a forward map are never routed to.
        {"P:S:T", "pairs ", ""},
        {",P:S,:T,Q:,R:S/T,U:S;V", "pairs P>S", "P:S"},
        {"S;T", "single ", ""},
        {"S\x01", "single ", ""},
    };
    for (const auto& c : cases) {
        const TQroutingTable table{QString::fromUtf8(c.text)};
        EXPECT_EQ(rendered(table), c.table) << c.text;
        EXPECT_EQ(table.serialize(), c.written) << c.text;
    }
    EXPECT_TRUE(
        log.has("TQroutingTable", "Ignored the unusable name \"S:T\" in the routing setting"));
}

// The old name is matched without regard to case, so "SAM" renames Sam. Pairs stay as they were
// set, whether the renamed user is the destination or the server.
TEST(TQroutingTable, OnlyTheSingleServerFollowsARename) {
    TQroutingTable single{QStringLiteral("Sam")};
    EXPECT_FALSE(single.serverNameChange("Pat", "Max"));
    EXPECT_TRUE(single.serverNameChange("SAM", "Max"));
    EXPECT_EQ(single.serialize(), "Max");

    TQroutingTable pairs{QStringLiteral("Pat:Sam")};
    EXPECT_FALSE(pairs.serverNameChange("Sam", "Max"));
    EXPECT_FALSE(pairs.serverNameChange("Pat", "Max"));
    EXPECT_EQ(pairs.serialize(), "Pat:Sam");
}

// P and S are on-line, Q was seen but is off-line; Z is unknown.
class RouteFixture : public testing::NodeFixture {
protected:
    // Other names in the cases, such as R, T and X, are not entered here either, so the directory
    // has not seen them.
    RouteFixture() {
        make();
        see(QStringLiteral("P"), QStringLiteral("127.0.0.2"));
        see(QStringLiteral("S"), QStringLiteral("127.0.0.3"));
        directory().addTCPIP(QStringLiteral("Q"), QStringLiteral("127.0.0.4"), false, QString(),
                             QString(), QString(), true);
    }
};

TEST_F(RouteFixture, NextHopsAndForwardKeysFollowTheTable) {
    // In the forward map a slash parts the servers and a semicolon the names behind one server.
    // With "P:S,R:S" and P, Q, R, the first and last go through S and Q goes direct, giving hops
    // S, Q and the map "S:P;R". A pair is followed even to the unseen T, but the unknown single
    // server Z is passed over. A single server is skipped when P, who is on-line, is the one
    // destination; with Q added, both go through S.
    const struct {
        const char* routing;
        QStringList destinations;
        const char* hopCountBefore; // nullptr: none
        QStringList nextHops;
        const char* forward;  // nullptr: not written
        const char* hopCount; // nullptr: not written
    } cases[] = {
        {"P:S,R:S", {"P", "Q", "R"}, nullptr, {"S", "Q"}, "S:P;R", "0"},
        {"P:S,R:S", {"P", "Q", "R"}, "2", {"S", "Q"}, "S:P;R", "3"},
        {"P:S,Q:T", {"P", "Q"}, nullptr, {"S", "T"}, "S:P/T:Q", "0"},
        {"X:S", {"P", "Q"}, "2", {"P", "Q"}, nullptr, "2"},
        {"S", {"P"}, nullptr, {"P"}, nullptr, nullptr},
        {"S", {"Q"}, nullptr, {"S"}, "S:Q", "0"},
        {"S", {"R"}, nullptr, {"S"}, "S:R", "0"},
        {"S", {"P", "Q"}, nullptr, {"S"}, "S:P;Q", "0"},
        {"Z", {"P", "Q"}, nullptr, {"P", "Q"}, nullptr, nullptr},
        // Nobody to reach needs no hop, not a server with an empty forward map.
        {"S", {}, nullptr, {}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const TQroutingTable table{QString::fromUtf8(c.routing)};
        // Routing writes into the message, so each case needs a fresh one. A hop count of 2
        // becomes 3 when a server is used, a missing one starts at 0, and without a server it
        // stays untouched.
        TQmessage message;
        if (c.hopCountBefore) {
            message.set(QStringLiteral("hopCount"), Variant(QString::fromUtf8(c.hopCountBefore)));
        }
        const std::string label =
            c.routing + std::string(" ") + c.destinations.join(u',').toStdString();
        EXPECT_EQ(table.routeMessage(message, c.destinations, *node), c.nextHops) << label;
        // Presence is checked apart from the text, since a forward key that is there but empty
        // would otherwise pass for a missing one.
        EXPECT_EQ(message.defined(QStringLiteral("forward")), c.forward != nullptr) << label;
        if (c.forward) {
            EXPECT_EQ(message.get(QStringLiteral("forward")).toText(), c.forward) << label;
        }
        EXPECT_EQ(message.defined(QStringLiteral("hopCount")), c.hopCount != nullptr) << label;
        if (c.hopCount) {
            EXPECT_EQ(message.get(QStringLiteral("hopCount")).toText(), c.hopCount) << label;
        }
    }
}

} // namespace
} // namespace pax

/*
 * Tests a messenger that relays mail: how it chooses next hops, writes and reads the map of who
 * forwards to whom, limits hops, passes on or keeps arriving mail, and acts on control mail. Tests
 * first shape the directory with made-up users, then send or receive a message and look at the
 * message store, the delivery record, the queue of pending hops and what the client was given. The
 * map is the thread through it all: a sender writes it as "server:recipients" pieces, and a relay
 * takes out the piece under its own name and sends to those recipients. The fixture's node is
 * called Oli, and relayed mail reaches it from Ben.
 */
#include "messenger/TQmessengerServer.h"
#include "messenger/VKfHash.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/net/SocketFakes.h"

#include <QDir>

namespace pax {
namespace {

using testing::eventually;

// One directory entry as a test wants it.
struct User {
    QString name;
    // False leaves the last time seen at 0, which makes the server look for the way the user was
    // learned.
    bool seen = true;
    bool available = true;
    // An "s" marks the entry as a server that mail can be relayed through.
    QString flags;
    QString via; // the "s" value: the server it was learned through
};

// The fixture's node with a relaying messenger, and users made to measure.
class ServerFixture : public testing::MessengerFixture {
protected:
    ServerFixture() {
        // The base class helpers work on messenger, and the tests need the wider type for the
        // relaying calls, so both pointers share one object.
        server = TQmessenger::create<TQmessengerServer>(dataFolder(), *node, &client, random);
        messenger = server;
        // Mail to self is handed over at once, as the program does it.
        auto params = testing::nodeParameters(QStringLiteral("Oli"), folder.path(), 23142);
        params.realSendToSelf = false;
        node->setParams(params);
        entry(QStringLiteral("Oli"))->lastTimeSeenByMe = double(now());
    }
    void add(const User& user) {
        directory().addTCPIP(user.name, QStringLiteral("127.0.1.%1").arg(++m_hosts), user.available,
                             QString(), QString(), user.flags, true);
        const auto made = entry(user.name);
        // Flags, time and availability are set again on the finished entry, so that it holds what
        // the test asked for whatever addTCPIP made of it.
        made->flags = user.flags;
        made->lastTimeSeenByMe = user.seen ? double(now()) : 0;
        made->TCPIPdest().setAvailable(user.available);
        if (!user.via.isEmpty()) {
            made->setData(QStringLiteral("s"), user.via);
        }
    }
    // Null when the store has no message under this id; several tests rely on that to show that
    // nothing was kept.
    std::shared_ptr<TQmessage> stored(const QString& id) {
        return messenger->messageStore().getM(id);
    }
    // A message from Ben, written by author, with the keys given.
    std::shared_ptr<TQmessage> relayed(const QString& id, const QString& author,
                                       const QList<std::pair<QString, QString>>& keys) {
        // The mail keeps Ben as its immediate sender while "orig" names the author, as on the
        // second leg of a relayed trip.
        auto message = fromBen(QStringLiteral("msg"));
        message->set(QStringLiteral("id"), id);
        message->set(QStringLiteral("text"), QStringLiteral("Subject: hi\rthere"));
        message->set(QStringLiteral("orig"), author);
        // Applied last, so a test can also replace one of the values set above.
        for (const auto& [key, value] : keys) {
            message->set(key, value);
        }
        return message;
    }
    QString receiveHere(TQmessage& message) {
        // Goes straight to the server without the wire, as mail that is neither local nor
        // encrypted. An empty result means it was accepted.
        return testing::acceptedResult(
            server->TQreceiverClientReceiveMessage(message, QStringLiteral("msg"), false, false));
    }
    static QString rendered(const std::optional<Dictionary>& map) {
        // Keeps a missing map apart from one without entries, which renders as an empty string.
        if (!map) {
            return QStringLiteral("nil");
        }
        QStringList entries;
        for (qsizetype i = 0; i < map->count(); ++i) {
            entries.append(map->keyAt(i) + u'=' + map->valueAt(i).toText());
        }
        return entries.join(u'|');
    }

    std::shared_ptr<TQmessengerServer> server;

private:
    // Becomes the last part of an IPv4 address, so one test can add no more than 255 users.
    int m_hosts = 0;
};

// --- forwarding keys --------------------------------------------------------------------------

TEST_F(ServerFixture, ForwardMapsReadAsTheirPiecesSay) {
    // Pieces are parted by "/", and the first ":" in a piece ends the server name, so "S1:D1:D2"
    // gives S1 the text "D1:D2". A piece without a colon is dropped, a server with nothing after
    // it stays with an empty value, and when a server comes twice the later piece wins.
    const struct {
        const char* forward; // nullptr: no key
        const char* map;
    } cases[] = {
        {nullptr, "nil"},
        {"", ""},
        {"S1:D1;D2/S2:D3", "S1=D1;D2|S2=D3"},
        {"S1:D1/D2/S2:", "S1=D1|S2="},
        {"S1:D1:D2", "S1=D1:D2"},
        {"S1:D1/S1:D2", "S1=D2"},
    };
    for (const auto& c : cases) {
        TQmessage message;
        if (c.forward) {
            message.set(QStringLiteral("forward"), QString::fromLatin1(c.forward));
        }
        EXPECT_EQ(rendered(server->getForwarding(message)), c.map) << c.forward;
    }
    TQmessage message;
    message.set(QStringLiteral("forward"), QStringLiteral("S1:D1;D2/S2:D3"));
    // Server names are found in either case. D3 is in the map only as a recipient, so asking for
    // it as a server gives nothing, just like an unknown message id.
    EXPECT_EQ(server->getForwarding(message, QStringLiteral("s1")), "D1;D2");
    EXPECT_EQ(server->getForwarding(message, QStringLiteral("D3")), "");
    EXPECT_EQ(server->getForwarding(QStringLiteral("nowhere"), QStringLiteral("S1")), "");
}

// Every delivery reply asks for the stored message's map: it is read once, and a message stored
// again, deleted or replaced is never answered from the old reading.
TEST_F(ServerFixture, StoredForwardMapFollowsEveryChangeOfTheStore) {
    VKfHash& store = messenger->messageStore();
    const QString id = QStringLiteral("m1");
    TQmessage message; // written at once by each store call, so one serves them all
    // Rewrites the shared message and returns the form in which the store keeps it.
    const auto withForward = [&message](const QString& forward) {
        message.set(QStringLiteral("forward"), forward);
        return TQmessenger::storedValue(message);
    };
    ASSERT_TRUE(store.put(id, withForward(QStringLiteral("S1:D1"))));
    EXPECT_EQ(server->getForwarding(id, QStringLiteral("S1")), "D1");
    EXPECT_EQ(server->getForwarding(id, QStringLiteral("S2")), "");

    // Same id, new content: D2 must replace D1, and S2, which was missing a moment ago, must now
    // be found.
    ASSERT_TRUE(store.put(id, withForward(QStringLiteral("S1:D2/S2:D3"))));
    EXPECT_EQ(server->getForwarding(id, QStringLiteral("S1")), "D2");
    EXPECT_EQ(server->getForwarding(id, QStringLiteral("S2")), "D3");
    // Asked right after a hit on m1, so a remembered reading used for the wrong id would answer D2
    // here.
    EXPECT_EQ(server->getForwarding(QStringLiteral("m2"), QStringLiteral("S1")), "");

    // The store can be changed in several ways, and each must make the old reading invalid: put
    // above, then set, deleteKey and clear.
    store.set(id, withForward(QStringLiteral("S1:D4")));
    EXPECT_EQ(server->getForwarding(id, QStringLiteral("S1")), "D4");
    store.deleteKey(id);
    EXPECT_EQ(server->getForwarding(id, QStringLiteral("S1")), "");
    // Storing again after a delete checks that the empty answer just given is not remembered
    // either.
    ASSERT_TRUE(store.put(id, withForward(QStringLiteral("S1:D5"))));
    EXPECT_EQ(server->getForwarding(id, QStringLiteral("S1")), "D5");
    store.clear();
    EXPECT_EQ(server->getForwarding(id, QStringLiteral("S1")), "");
}

TEST_F(ServerFixture, EachNewMapRaisesTheHopCountAndAPeerCannotLowerIt) {
    Dictionary map;
    map.setValue(QStringLiteral("S"), QStringLiteral("D1;D2"));
    // A missing count starts at 0, and a present one goes up by one: "3" becomes 4. Negative
    // numbers and text count as 0 first, so "-7" and "lots" both become 1, and a peer gains no
    // extra hops by sending them.
    const struct {
        const char* given; // nullptr: no key
        qint32 written;
    } cases[] = {{nullptr, 0}, {"3", 4}, {"-7", 1}, {"lots", 1}};
    for (const auto& c : cases) {
        TQmessage message;
        if (c.given) {
            message.set(QStringLiteral("hopCount"), QString::fromLatin1(c.given));
        }
        server->setMessageForwarding(message, map);
        EXPECT_EQ(message.get("hopCount").toInteger(), c.written) << c.given;
        EXPECT_EQ(message.get("forward").toText(), "S:D1;D2");
    }
    TQmessage untouched;
    // With nothing to forward, the message is left alone: neither key is created.
    server->setMessageForwarding(untouched, Dictionary());
    EXPECT_FALSE(untouched.defined(QStringLiteral("hopCount")));
    EXPECT_FALSE(untouched.defined(QStringLiteral("forward")));
}

// --- next hops --------------------------------------------------------------------------------

struct NextHopCase {
    const char* what;
    std::vector<User> users;
    // The first makes this node a server itself, which then sends directly. The second makes a
    // client hand even reachable users' mail to a server.
    bool amServer, directToServer;
    QStringList recipients;
    QStringList hops;
    // As rendered() writes it, so "nil" stands for a choice in which nobody is relayed.
    QString map;
};

class NextHopTest : public ServerFixture, public ::testing::WithParamInterface<NextHopCase> {};

TEST_P(NextHopTest, ChoosesDirectSendsAndRelays) {
    const NextHopCase& c = GetParam();
    for (const User& user : c.users) {
        add(user);
    }
    // The role is read from the node's own flags, so they must be set before the choice is made.
    if (c.amServer) {
        node->myFlagsSet(QStringLiteral("s"));
    }
    server->directToServer = c.directToServer;
    // Filled by shouldForward only when some recipient is relayed, so it starts without a value.
    std::optional<Dictionary> map;
    EXPECT_EQ(server->shouldForward(TQmessage(), c.recipients, map), c.hops);
    EXPECT_EQ(rendered(map), c.map);
}

// In the order name, seen, available, flags, via: a server that can be reached now.
const User kServer{"S", true, true, "s", {}};
const User kSeenHere{"A", true, true, {}, {}};
// Seen before but not available now, which is what makes a client look for a server.
const User kSeenGone{"B", true, false, {}, {}};

// A user never seen goes through the server it was learned from: N reaches T although T itself was
// never seen and S is available. A relay that is also a recipient is one hop and stands in its own
// piece, as in "S=C;S", which tells it to keep a copy. Learning a user through this very node
// gives no relay, since the mail would only come back. Neither does the name "S;X", because ";"
// parts recipients and could not stand in a map. Without a usable server, the mail is tried
// directly.
INSTANTIATE_TEST_SUITE_P(
    Table, NextHopTest,
    ::testing::Values(
        NextHopCase{"a client relays the unreachable",
                    {kServer, kSeenHere, kSeenGone},
                    false,
                    false,
                    {"A", "B"},
                    {"A", "S"},
                    "S=B"},
        NextHopCase{"directToServer relays both",
                    {kServer, kSeenHere, kSeenGone},
                    false,
                    true,
                    {"A", "B"},
                    {"S"},
                    "S=A;B"},
        NextHopCase{"a server sends directly",
                    {kServer, kSeenHere, kSeenGone},
                    true,
                    true,
                    {"A", "B"},
                    {"A", "B"},
                    "nil"},
        NextHopCase{"never seen, learned through a flagged entry",
                    {kServer, {"T", false, false, "s", {}}, {"N", false, false, {}, "T"}},
                    false,
                    false,
                    {"N"},
                    {"T"},
                    "T=N"},
        NextHopCase{"a server that is also a recipient",
                    {kServer, {"C", false, false, {}, "S"}},
                    false,
                    false,
                    {"S", "C"},
                    {"S"},
                    "S=C;S"},
        NextHopCase{"an unknown name goes direct", {kServer}, false, false, {"X"}, {"X"}, "nil"},
        NextHopCase{"never seen, nothing to go through",
                    {{"N", false, false, {}, {}}},
                    false,
                    false,
                    {"N"},
                    {"N"},
                    "nil"},
        NextHopCase{"never seen, learned through this node",
                    {{"N", false, false, {}, "Oli"}},
                    true,
                    false,
                    {"N"},
                    {"N"},
                    "nil"},
        NextHopCase{"never seen, an unusable server name",
                    {{"N", false, false, {}, "S;X"}},
                    false,
                    false,
                    {"N"},
                    {"N"},
                    "nil"}));

TEST_F(ServerFixture, PicksSpreadOverEveryServer) {
    QStringList recipients;
    for (const char* name : {"S1", "S2", "S3"}) {
        add({name, true, true, "s", {}});
    }
    // None of the 30 users is available, so all of them need a server, and there are enough of
    // them for the picks to reach all three.
    for (int i = 0; i < 30; ++i) {
        recipients.append(QStringLiteral("U%1").arg(i));
        add({recipients.last(), true, false, {}, {}});
    }
    std::optional<Dictionary> map;
    const QStringList hops = server->shouldForward(TQmessage(), recipients, map);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->count(), 3) << rendered(map).toStdString();
    // A server is listed once however many users it was picked for, so 30 recipients give three
    // hops.
    EXPECT_EQ(hops.size(), 3);
}

// --- queueing ---------------------------------------------------------------------------------

TEST_F(ServerFixture, MailForUsersBehindAServerGoesToTheServerOnce) {
    add(kServer);
    add({"D1", true, false, {}, {}});
    add({"D2", true, false, {}, {}});
    send(QStringLiteral("m1"), {"D1", "D2"});

    const auto message = stored(QStringLiteral("m1"));
    ASSERT_NE(message, nullptr);
    // The map is written on the first leg already, with a hop count of 0 because the message has
    // not been relayed yet.
    EXPECT_EQ(message->get("forward").toText(), "S:D1;D2");
    EXPECT_EQ(message->get("hopCount").toInteger(), 0);
    const auto sent = record(QStringLiteral("m1"));
    // Delivery is tracked by hop and not by recipient: S is the one entry, while the record's text
    // still names both users.
    EXPECT_EQ(sent->state.len(), 1);
    EXPECT_EQ(sent->stateOf(QStringLiteral("S")), TQenvelopeDelivery::inProgress);
    EXPECT_EQ(sent->who, "D1, D2");
    // A queue entry reads "id>hop".
    EXPECT_EQ(queued(), QStringList{"m1>S"});

    // An empty last argument reports success. S was the only hop, so this one call completes the
    // mail for D1 and D2 together.
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("S"),
                                      QString());
    EXPECT_TRUE(client.calls.join(u',').contains("deleted m1 2")) << "folder 0: gone once done";
}

TEST_F(ServerFixture, TheSendersLogNamesTheServerHopOrTheDirectDelivery) {
    add(kServer);
    add({"D1", true, false, {}, {}});
    // Folder 2 instead of 0, so the record outlives the last delivery and its log can be read.
    send(QStringLiteral("m1"), {"D1", "Ben"}, 2);
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("S"),
                                      QString());
    messenger->TQsenderClientFinished(nullptr, QStringLiteral("m1"), QStringLiteral("Ben"),
                                      QString());
    const auto sent = record(QStringLiteral("m1"));
    ASSERT_NE(sent, nullptr);
    // What S has accepted is not yet with D1, so the log says forwarded. Ben was reached without a
    // relay and counts as delivered.
    EXPECT_TRUE(
        sent->delivery.get("S").toText().startsWith("Forwarded to S for delivery to D1 on"));
    EXPECT_TRUE(sent->delivery.get("Ben").toText().startsWith("Delivered to Ben on"));
}

TEST_F(ServerFixture, TheHopLimitLetsTheLimitPassAndRefusesOneMore) {
    add(kServer);
    add({"D1", true, false, {}, {}});
    // The count is raised before it is compared: 4 becomes 5 and passes, 5 becomes 6 and is
    // refused.
    for (const qint32 arriving : {4, 5}) {
        const QString id = QStringLiteral("h%1").arg(arriving);
        Dictionary extras;
        // Refused control mail just disappears. Ordinary mail would go back to its author, as the
        // next test shows.
        extras.setValue(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
        extras.setValue(QStringLiteral("hopCount"), arriving);
        send(id, {"D1"}, 0, &extras);
        const bool passed = arriving + 1 <= server->maxHopCount;
        EXPECT_EQ(stored(id) != nullptr, passed) << arriving;
        EXPECT_EQ(record(id) != nullptr, passed) << arriving;
        EXPECT_EQ(queued().contains(id + QStringLiteral(">S")), passed) << arriving;
    }
    // Two messages were tried and one entry is left, which belongs to the one that passed.
    EXPECT_EQ(expiry().size(), 1) << "the refused control mail left nothing queued";
    EXPECT_TRUE(net.text().contains("hop count exceeded when forwarding message originally to "
                                    "D1, to S"))
        << net.text().toStdString();
}

TEST_F(ServerFixture, RefusedMailGoesBackWithoutItsForwardingKeys) {
    add(kServer);
    add({"D1", true, false, {}, {}});
    Dictionary extras;
    extras.setValue(QStringLiteral("VKtype"), QStringLiteral("mail"));
    // Becomes 6 when the map is written, one more than the limit lets through.
    extras.setValue(QStringLiteral("hopCount"), 5);
    send(QStringLiteral("m1"), {"D1"}, 0, &extras);

    ASSERT_EQ(client.received.size(), 1u) << "the bounce reaches its author, this node";
    const auto bounce = client.received.front();
    EXPECT_EQ(bounce->get("VKtype").toText(), "ret");
    EXPECT_TRUE(bounce->get("text").toText().contains(
        "hop count exceeded when forwarding message originally to D1, to S"));
    // The return mail starts a trip of its own. With the old count it would begin at the limit,
    // and the old map would point it at the wrong recipients.
    EXPECT_FALSE(bounce->defined(QStringLiteral("hopCount")));
    EXPECT_FALSE(bounce->defined(QStringLiteral("forward")));
}

TEST_F(ServerFixture, AnAsyncSendRunsLaterAndOnlyBeepsOnceTheDirectoryIsGone) {
    int beeps = 0;
    server->systemBeep = [&] { ++beeps; };
    server->sendAsync(QStringLiteral("a1"), QStringLiteral("hi"), {"Ben"}, nullptr, nullptr,
                      nullptr, 0);
    // Still missing right after the call, since the send is put off; the wait below lets it run.
    EXPECT_EQ(stored(QStringLiteral("a1")), nullptr);
    ASSERT_TRUE(eventually([&] { return stored(QStringLiteral("a1")) != nullptr; }));

    // Closing the node takes the directory away between asking for a send and carrying it out.
    node->close();
    server->sendAsync(QStringLiteral("a2"), QStringLiteral("hi"), {"Ben"}, nullptr, nullptr,
                      nullptr, 0);
    // The beep shows that the late send has run. Without this wait, the checks below would pass
    // merely because it was still pending.
    ASSERT_TRUE(eventually([&] { return beeps == 1; }));
    EXPECT_EQ(stored(QStringLiteral("a2")), nullptr);
    EXPECT_EQ(record(QStringLiteral("a2")), nullptr);
}

// --- receipt and relaying ---------------------------------------------------------------------

TEST_F(ServerFixture, ARelayedMessageLeavesWithTheRelaysHeaderAndTheAuthorsName) {
    // A relay adds the name of the node that handed it the mail to an existing trail, so "Ann"
    // leaves as "Ann;Ben". It does not start a trail where there was none.
    const struct {
        const char* received; // nullptr: no key
        const char* leaves;
    } trails[] = {{nullptr, nullptr}, {"Ann", "Ann;Ben"}};
    int n = 0;
    for (const auto& trail : trails) {
        const QString id = QStringLiteral("r%1").arg(++n);
        // Only the piece under this node's name counts here. Cal gets the mail, and Q, who is
        // Zed's to serve, does not.
        auto message = relayed(id, QStringLiteral("Ann"), {{"forward", "Zed:Q/Oli:Cal"}});
        if (trail.received) {
            message->set(QStringLiteral("Mreceived"), QString::fromLatin1(trail.received));
        }
        EXPECT_EQ(receiveHere(*message), "");
        const auto out = stored(id);
        ASSERT_NE(out, nullptr);
        // The next hop must see the relay as the sender, so the header values are this node's own.
        // The author survives in "orig".
        EXPECT_EQ(out->get("from").toText(), "Oli");
        EXPECT_EQ(out->get("fromFlags").toText(), node->myFlags());
        EXPECT_EQ(out->get("vers").toText(), node->version());
        EXPECT_EQ(out->get("plat").toText(), "");
        EXPECT_EQ(out->get("orig").toText(), "Ann");
        // The piece is used up and Cal is reached directly, so no map travels on.
        EXPECT_FALSE(out->defined(QStringLiteral("forward")));
        EXPECT_EQ(out->defined(QStringLiteral("Mreceived")), trail.received != nullptr);
        if (trail.leaves) {
            EXPECT_EQ(out->get("Mreceived").toText(), trail.leaves);
        }
        EXPECT_TRUE(queued().contains(id + QStringLiteral(">Cal")));
    }
    EXPECT_TRUE(client.received.empty()) << "relayed, not received";
    EXPECT_TRUE(net.text().contains("Arrival from Ann for forwarding to Cal"));
}

TEST_F(ServerFixture, ARelayThatIsAlsoARecipientKeepsItsOwnCopy) {
    // Four names after "Oli:" meet four fates: Cal is queued, Oli is this node and keeps a copy,
    // the empty one is skipped, and the one with a tab is ignored with a log line that shows the
    // tab as \x09.
    auto message = relayed(QStringLiteral("r1"), QStringLiteral("Ann"),
                           {{"forward", "Oli:Cal;Oli;;Ca\tl"}, {"VKtype", "mail"}});
    EXPECT_EQ(receiveHere(*message), "");
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_EQ(client.received.front()->get("orig").toText(), "Ann");
    // The own copy is not in the queue, because this fixture hands mail to self over at once.
    EXPECT_EQ(queued(), QStringList{"r1>Cal"});
    EXPECT_TRUE(net.text().contains("Ignored the unusable name \"Ca\\x09l\""))
        << net.text().toStdString();
}

TEST_F(ServerFixture, WithMailToSelfOverTCPTheRelaysOwnCopyStillArrivesOnce) {
    auto params = testing::nodeParameters(QStringLiteral("Oli"), folder.path(), 23142);
    node->setParams(params); // realSendToSelf, as the program runs
    auto message = relayed(QStringLiteral("r1"), QStringLiteral("Ann"),
                           {{"forward", "Oli:Cal;Oli"}, {"VKtype", "mail"}});
    // Cloned before the receipt, so it holds the message as it arrived and can play the copy that
    // returns later.
    const auto ownCopy = std::dynamic_pointer_cast<TQmessage>(message->clone());
    EXPECT_EQ(receiveHere(*message), "");
    // Now the node's own copy is a hop like Cal's, and the client has nothing until it comes back.
    EXPECT_EQ(queued(), (QStringList{"r1>Cal", "r1>Oli"}));
    EXPECT_TRUE(client.received.empty());

    // The copy comes back over the node's own connection, as the relay sent it.
    ownCopy->deleteKey(QStringLiteral("forward"));
    // The relay's sender name and the missing map are what set the returning copy apart from the
    // mail first received.
    ownCopy->set(QStringLiteral("from"), QStringLiteral("Oli"));
    const auto again = std::dynamic_pointer_cast<TQmessage>(ownCopy->clone());
    // The id was already handled for relaying, yet this first arrival for the node itself must not
    // be dropped as a repeat.
    EXPECT_EQ(receiveHere(*ownCopy), "");
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_EQ(client.received.front()->get("orig").toText(), "Ann");
    // A repeat is answered as accepted but not given to the client again.
    EXPECT_EQ(receiveHere(*again), "");
    EXPECT_EQ(client.received.size(), 1u) << "a repeat of the copy is still known";
}

TEST_F(ServerFixture, ACopyReceivedHereIsStillPassedOnAndEachUserGetsItOnce) {
    add({"Dan", true, true, {}, {}});
    // Ann's direct send reached this node as a recipient; hers to Cal failed.
    const auto direct = relayed(QStringLiteral("m1"), QStringLiteral("Ann"), {});
    // All the variants carry the id m1, so telling repeats by the id alone would lose Cal's and
    // Dan's copies.
    const auto toCal = std::dynamic_pointer_cast<TQmessage>(direct->clone());
    toCal->set(QStringLiteral("forward"), QStringLiteral("Oli:Cal"));
    const auto again = std::dynamic_pointer_cast<TQmessage>(toCal->clone());
    // Cal has been served by then and the second name is unusable, so this mail adds nothing.
    again->set(QStringLiteral("forward"), QStringLiteral("Oli:Cal;Ca\tl"));
    const auto toCalAndDan = std::dynamic_pointer_cast<TQmessage>(toCal->clone());
    // Mixes a served user with a new one: only Dan may be added.
    toCalAndDan->set(QStringLiteral("forward"), QStringLiteral("Oli:Cal;Dan"));

    EXPECT_EQ(receiveHere(*direct), "");
    EXPECT_EQ(client.received.size(), 1u);
    EXPECT_EQ(receiveHere(*toCal), "");
    // Matched by the hop alone, because the copies are stored side by side and cannot all have m1
    // as their key.
    EXPECT_EQ(queued().filter(QStringLiteral(">Cal")).size(), 1) << "passed on, not a repeat";
    EXPECT_EQ(receiveHere(*again), "");
    EXPECT_EQ(receiveHere(*toCalAndDan), "");
    EXPECT_EQ(queued().filter(QStringLiteral(">Cal")).size(), 1) << "Cal's copy is queued once";
    EXPECT_EQ(queued().filter(QStringLiteral(">Dan")).size(), 1);
    EXPECT_EQ(client.received.size(), 1u) << "and this node's own copy is kept once";
    // Four arrivals leave three messages: one kept here, one for Cal and one for Dan.
    EXPECT_EQ(messenger->messageStore().len(), 3) << "its own copy and one for each user";
}

TEST_F(ServerFixture, ABundleStaysOnlyWithAMessageThatIsKept) {
    const QByteArray bundle = "bundle bytes\r\n";
    // Puts the bundle between the body and the closing dot. The bundle has 14 bytes, its line end
    // included, so the added line reads "encs.14".
    const auto withBundle = [&](TQmessage& message) {
        QByteArray bytes = wire(message);
        bytes.chop(3); // the final ".\r\n"
        return bytes + "encs." + QByteArray::number(bundle.size()) + "\r\n" + bundle + ".\r\n";
    };
    const auto bundles = [&] {
        return QDir(path(QStringLiteral("attachments")))
            .entryList(QDir::Files | QDir::NoDotAndDotDot)
            .size();
    };
    auto control = relayed(QStringLiteral("c1"), QStringLiteral("Ben"),
                           {{"VKtype", "ctrl"}, {"VKctrlType", "bogus"}});
    // Sent through the node and not through receiveHere, because the bundle exists only as bytes
    // on the wire.
    EXPECT_EQ(NodeFixture::receive(withBundle(*control)), "+\r\n.\r\n");
    EXPECT_EQ(bundles(), 0) << "control mail is handled at once; nothing keeps its bundle";

    auto passedOn = relayed(QStringLiteral("r1"), QStringLiteral("Ann"), {{"forward", "Oli:Cal"}});
    EXPECT_EQ(NodeFixture::receive(withBundle(*passedOn)), "+\r\n.\r\n");
    EXPECT_EQ(queued(), QStringList{"r1>Cal"});
    EXPECT_EQ(bundles(), 1) << "the copy to pass on keeps its bundle";
    // The same id for the same user again: its newly received file must go, while the one that the
    // queued copy needs has to stay.
    EXPECT_EQ(NodeFixture::receive(withBundle(*passedOn)), "+\r\n.\r\n");
    EXPECT_EQ(bundles(), 1) << "a repeat's goes";
}

TEST_F(ServerFixture, MailNamingOtherServersIsStoredWithItsMap) {
    // Oli stands here as a recipient of Zed, not as a server, so there is nothing to pass on and
    // the mail is simply delivered with its map intact.
    auto message = relayed(QStringLiteral("r1"), QStringLiteral("Ann"), {{"forward", "Zed:Oli"}});
    EXPECT_EQ(receiveHere(*message), "");
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_EQ(client.received.front()->get("forward").toText(), "Zed:Oli");
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(ServerFixture, ReturnDelaysFollowTheControlKind) {
    // Above 259200 on purpose, to tell fixed delays from those that follow this setting.
    // "settingsAdmin" stays at 259200, while "delName" and "chgName" take the larger of the two
    // values. "settingsByName" gets the general delay, so kinds are compared whole and not by how
    // they begin.
    server->returnAfterDelta = 400000;
    const struct {
        const char* kind; // nullptr: no key
        double delay;
    } cases[] = {{"settings", 300},   {"reqSettings", 300}, {"settingsAdmin", 259200},
                 {"delName", 400000}, {"chgName", 400000},  {"settingsByName", 400000},
                 {nullptr, 400000}};
    for (const auto& c : cases) {
        TQmessage message;
        if (c.kind) {
            message.set(QStringLiteral("VKctrlType"), QString::fromLatin1(c.kind));
        }
        EXPECT_EQ(server->getReturnAfterDelta(message), c.delay) << c.kind;
    }
    // Now the setting is the smaller one, so a rename gets 259200: for such mail that value is a
    // lower bound.
    server->returnAfterDelta = 100;
    TQmessage rename;
    rename.set(QStringLiteral("VKctrlType"), QStringLiteral("chgName"));
    EXPECT_EQ(server->getReturnAfterDelta(rename), 259200);
}

// --- control mail -----------------------------------------------------------------------------

TEST_F(ServerFixture, ControlMailIsHandledAtOnceAndNeverStored) {
    add({"Dan", true, true, {}, {}});
    // Unknown or missing kinds do nothing. A request to delete this node's own name is refused,
    // and so is a name containing ";". The kind is matched in either case, so "DELNAME" removes
    // Dan; it comes last because the earlier cases expect him to be there.
    const struct {
        QList<std::pair<QString, QString>> keys;
        QStringList gone; // users no longer in the directory
    } cases[] = {
        {{{"VKctrlType", "bogus"}}, {}},
        {{}, {}},
        {{{"VKctrlType", "delName"}, {"name", "Oli"}}, {}},
        {{{"VKctrlType", "delName"}, {"name", "Da;n"}}, {}},
        {{{"VKctrlType", "DELNAME"}, {"name", "Dan"}}, {"Dan"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto keys = c.keys;
        keys.append(std::pair<QString, QString>("VKtype", "ctrl"));
        // A fresh id for each case keeps the later ones from being taken for repeats of the first.
        auto message = relayed(QStringLiteral("c%1").arg(++n), QStringLiteral("Ben"), keys);
        EXPECT_EQ(receiveHere(*message), "");
        // Looks at all three users after each case, so removing the wrong one would show as well.
        for (const char* name : {"Oli", "Ben", "Dan"}) {
            EXPECT_EQ(entry(name) == nullptr, c.gone.contains(name)) << n << name;
        }
    }
    EXPECT_EQ(messenger->messageStore().len(), 0);
    EXPECT_TRUE(client.received.empty());
}

TEST_F(ServerFixture, DeletingUsersSendsOneMailPerNameToEveryoneElse) {
    // An empty list must send nothing, or the count of two below would not be met.
    server->sendControlMailToAllDeleteName({});
    server->sendControlMailToAllDeleteName({"Ben", "Cal"});
    ASSERT_TRUE(eventually([&] { return messenger->messageStore().len() == 2; }));
    QStringList mails;
    QStringList ids;
    messenger->messageStore().keysAsStringList(ids);
    for (const QString& id : ids) {
        const auto mail = stored(id);
        // The order of the recipients is not part of the test, so they are sorted before
        // comparing.
        QStringList to = mail->get("to").toText().split(u';');
        to.sort();
        mails.append(mail->get("name").toText() + u'>' + to.join(u';'));
        EXPECT_EQ(record(id)->subject, "< control message >");
        EXPECT_EQ(mail->get("VKtype").toText(), "ctrl");
        EXPECT_EQ(mail->get("orig").toText(), "Oli");
    }
    mails.sort();
    // The deleted user is left out of the mail about it, but this node is among the recipients and
    // so hears of the deletion like the others.
    EXPECT_EQ(mails, (QStringList{"Ben>Cal;Oli", "Cal>Ben;Oli"}));
}

// IDs start from the clock's ticks and step past any that is taken. At tick 1000 the first two are
// 1000 and 1001; with a mail stored under 1002, the next is 1003.
TEST_F(ServerFixture, ControlMailIdsNeverRepeatWithinATickOrOverAStoredOne) {
    const QString first = server->nextControlMailID();
    const QString second = server->nextControlMailID();
    EXPECT_EQ(first, QString::number(context.fakeClock.ticks()));
    EXPECT_EQ(second.toLongLong(), first.toLongLong() + 1);
    send(QString::number(second.toLongLong() + 1), {"Ben"});
    EXPECT_EQ(server->nextControlMailID().toLongLong(), second.toLongLong() + 2);
}

} // namespace
} // namespace pax

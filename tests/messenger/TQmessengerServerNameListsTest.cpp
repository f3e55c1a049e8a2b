/*
 * Checks how a messenger server takes in a name list mailed by another user. A list either
 * replaces the directory or, if VKnameList+ comes with it, is merged into it, and how far its word
 * counts depends on whether the sender and this node are servers. Each test prepares the
 * directory, lets the list arrive through the fixture, then examines the entries and the closing
 * step, which refreshes, saves, pushes, requeues or scans as needed. Whatever a list says, the own
 * entry stays as it was.
 */
#include "node/CoreDeletedNames.h"
#include "tests/messenger/NameListFixture.h"

#include <QRegularExpression>
namespace pax {
namespace {

using testing::Listed;

class NameListTest : public testing::NameListFixture {
protected:
    // Gives the own entry a status that a list can contradict, so that an overwritten entry shows.
    NameListTest() {
        entry(QStringLiteral("Oli"))->setData(QStringLiteral("+t"), QStringLiteral("In"));
    }
    // What the closing step did: "refreshes saves pushes requeues scans".
    QString closing() const {
        // The pushes are joined with commas, so without any there are two spaces in a row: "1 1  0
        // 1" reads as one refresh, one save, no push, no requeue and one scan. In "1 1 0 Ben 1 0"
        // the push is "0 Ben", followed by one requeue and no scan.
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(events.count(QStringLiteral("refresh ")))
            .arg(savesSinceReceipt())
            .arg(server->pushes.join(u','))
            .arg(server->requeues)
            .arg(server->scans);
    }
};

// --- replace
// --------------------------------------------------------------------------------------

TEST_F(NameListTest, AReplacingListLeavesItsUsersSecondHandAndTheOwnEntryAsItWas) {
    // Holding the pointer lets the check below prove that the entry is still the same object, not
    // an equal copy put in its place.
    const auto own = entry(QStringLiteral("Oli"));
    receiveList(QStringLiteral("Ben"),
                {{"Dan", true, 5, "s", "3.0", "Out"},
                 {"Cal", false, 5, "", "2.0.1", "In"},
                 {"Oli", false, 0, "s", "9.9", "Gone"}},
                false);

    // Ben sent the list but is not in it, so he drops out like anyone else whom a replacing list
    // leaves out.
    EXPECT_EQ(names(), (QStringList{"Oli", "Dan", "Cal"}));
    EXPECT_EQ(entry(QStringLiteral("Oli")), own);
    EXPECT_EQ(own->getData(QStringLiteral("+t")), "In");
    EXPECT_EQ(own->TCPIPdest().ipAddr(), "127.0.0.1");
    const auto dan = entry(QStringLiteral("Dan"));
    // Address, time of sighting and status data describe what the sender saw, so they are
    // stripped. Only the flags, the version and the availability he reported are kept.
    EXPECT_TRUE(dan->TCPIPdest().ipAddr().isEmpty());
    EXPECT_EQ(dan->lastTimeSeenByMe, 0);
    EXPECT_FALSE(dan->hasDataMap());
    EXPECT_TRUE(dan->TCPIPdest().available());
    EXPECT_FALSE(dan->isAvailable()) << "nobody is reached directly until seen again";
    EXPECT_EQ(dan->flags, "s");
    EXPECT_EQ(dan->version, "3.0");
    EXPECT_FALSE(entry(QStringLiteral("Cal"))->TCPIPdest().available());
    // After a replacement nobody but the own user has an address, hence the one scan; a merge does
    // not start any.
    EXPECT_EQ(closing(), "1 1  0 1");
}

TEST_F(NameListTest, TheEmptyReplacingListEmptiesTheDirectoryButTheOwnEntry) {
    server->sendNullNameListToReplace({"Ben"}, QStringLiteral("r1"));
    // The mail appears in the store only after a while, so the test waits for it before reading
    // it.
    ASSERT_TRUE(testing::eventually([&] { return messenger->messageStore().len() == 1; }));
    QStringList ids;
    messenger->messageStore().keysAsStringList(ids);
    const auto sent = messenger->messageStore().getM(ids.front());
    EXPECT_EQ(sent->get("VKctrlType").toText(), "settings");
    EXPECT_EQ(sent->get("VKreqSettingsID").toText(), "r1");
    EXPECT_TRUE(sent->defined(QStringLiteral("VKnameList")));
    // The missing field is what makes the receiver replace his directory instead of merging an
    // empty list into it.
    EXPECT_FALSE(sent->defined(QStringLiteral("VKnameList+")));

    receiveHere(*sent); // as it would arrive at Ben
    EXPECT_EQ(names(), QStringList{"Oli"});
    EXPECT_EQ(closing(), "1 1  0 1");
}

// --- merge
// ----------------------------------------------------------------------------------------

TEST_F(NameListTest, AClientsListAddsMissingUsersUnavailableAndLeavesKnownOnes) {
    // Ben carries no server flag here. His claim that Dan is available is not believed, and his 60
    // seconds fresher sighting does not make Cal unavailable.
    receiveList(QStringLiteral("Ben"), {{"Dan", true, 5, "s"}, {"Cal", false, 60}}, true);

    const auto dan = entry(QStringLiteral("Dan"));
    ASSERT_NE(dan, nullptr);
    EXPECT_FALSE(dan->TCPIPdest().available());
    EXPECT_TRUE(dan->getData(QStringLiteral("s")).isEmpty());
    EXPECT_TRUE(entry(QStringLiteral("Cal"))->isAvailable());
    EXPECT_EQ(closing(), "1 1  0 0") << "changed, but nothing to requeue for a client's word";
}

TEST_F(NameListTest, AServersListGivesNewUsersItsAvailabilityAndItselfAsTheirServer) {
    makeServer(QStringLiteral("Ben"));
    node->myFlagsSet(QStringLiteral("s"));
    receiveList(QStringLiteral("Ben"), {{"Dan", true, 5}, {"Eve", false, 5}}, true);

    const auto dan = entry(QStringLiteral("Dan"));
    // The two checks differ on purpose: the list's word makes Dan available at his destination,
    // but isAvailable stays false as long as this node has not seen him itself.
    EXPECT_TRUE(dan->TCPIPdest().available());
    EXPECT_FALSE(dan->isAvailable());
    // The data field "s" names the server through which a user is known, which is Ben for those he
    // introduced.
    EXPECT_EQ(dan->getData(QStringLiteral("s")), "Ben");
    EXPECT_FALSE(entry(QStringLiteral("Eve"))->TCPIPdest().available());
    EXPECT_TRUE(net.text().contains("Dan came on-line"));
    EXPECT_TRUE(net.text().contains("Eve went off-line"));
    EXPECT_EQ(closing(), "1 1 0 Ben 1 0") << "a server passes the news on to all but the sender";
}

// One incoming record and whether it is taken over. In the rows below a third value of 0 marks a
// record the sender has only second-hand; other values say by how many seconds his sighting is
// newer than the local one.
struct FreshnessCase {
    const char* what;
    bool senderIsServer, amServer;
    Listed incoming; // against the local Cal: available, seen just now
    bool taken;
};

class FreshnessTest : public NameListTest, public ::testing::WithParamInterface<FreshnessCase> {};

TEST_P(FreshnessTest, AKnownUsersAvailabilityFollowsOnlyAFresherOrServerWord) {
    const FreshnessCase& c = GetParam();
    if (c.senderIsServer) {
        makeServer(QStringLiteral("Ben"));
    }
    if (c.amServer) {
        node->myFlagsSet(QStringLiteral("s"));
    }
    const QString name = c.incoming.name;
    // The entry is fetched before the list arrives and read again afterwards, so the checks also
    // require that a merge changes the existing object and does not swap it for another.
    const auto known = entry(name);
    const double seen = known->lastTimeSeenByMe;
    const bool wasAvailable = known->TCPIPdest().available();
    const QString flags = known->flags;
    const QString version = known->version;
    receiveList(QStringLiteral("Ben"), {c.incoming}, true);

    EXPECT_EQ(known->TCPIPdest().available(), c.taken ? c.incoming.available : wasAvailable);
    // A record taken over becomes second-hand knowledge: the own sighting and the address are
    // given up together.
    EXPECT_EQ(known->lastTimeSeenByMe, c.taken ? 0 : seen);
    EXPECT_EQ(known->TCPIPdest().ipAddr().isEmpty(), c.taken);
    EXPECT_EQ(known->flags, c.taken ? c.incoming.flags : flags);
    EXPECT_EQ(known->version, c.taken ? c.incoming.version : version);
    // The sender never becomes his own server.
    EXPECT_EQ(known->getData(QStringLiteral("s")),
              c.taken && name != QLatin1String("Ben") ? "Ben" : "");
    if (!c.taken) {
        EXPECT_EQ(closing(), "0 0  0 0") << "a list that changes nothing saves and sends nothing";
    }
}

// The 30 second margin is strict: 30 is refused, 31 is taken. A server's second-hand word
// convinces a client but not another server, and a record whose availability agrees with the local
// one changes nothing, even if version and flags differ.
INSTANTIATE_TEST_SUITE_P(
    Rules, FreshnessTest,
    ::testing::Values(
        FreshnessCase{"second-hand word of a server to a client",
                      true,
                      false,
                      {"Cal", false, 0, "x", "3.0"},
                      true},
        FreshnessCase{"exactly 30 s fresher", true, false, {"Cal", false, 30, "x", "3.0"}, false},
        FreshnessCase{"31 s fresher", true, false, {"Cal", false, 31, "x", "3.0"}, true},
        FreshnessCase{"second-hand word to a server", true, true, {"Cal", false, 0}, false},
        FreshnessCase{
            "fresher sighting to a server", true, true, {"Cal", false, 31, "x", "3.0"}, true},
        FreshnessCase{"a client's fresher sighting", false, false, {"Cal", false, 60}, false},
        FreshnessCase{"same availability, other version and flags",
                      true,
                      false,
                      {"Cal", true, 0, "x", "3.0"},
                      false},
        FreshnessCase{"the own entry", true, false, {"Oli", false, 0, "x", "3.0"}, false},
        FreshnessCase{"the sender's own entry", true, false, {"Ben", false, 0, "s", "3.0"}, true}),
    [](const auto& info) {
        // Test names may not hold spaces or punctuation, so "31 s fresher" becomes "31sfresher".
        // The descriptions must stay distinct after this stripping.
        QString name = QString::fromLatin1(info.param.what);
        name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
        return name.toStdString();
    });

TEST_F(NameListTest, AServerThatLosesItsFlagFreesTheUsersReachedThroughIt) {
    makeServer(QStringLiteral("Ben"));
    see(QStringLiteral("Sam"), QStringLiteral("127.0.0.5"));
    makeServer(QStringLiteral("Sam"));
    // Both entries refer to Sam, but only Cal's reference is cleared when Sam stops being a
    // server; the own entry is again left alone.
    for (const char* name : {"Cal", "Oli"}) {
        entry(name)->setData(QStringLiteral("s"), QStringLiteral("Sam"));
    }
    receiveList(QStringLiteral("Ben"), {{"Sam", false, 60, ""}}, true);

    EXPECT_EQ(entry(QStringLiteral("Sam"))->flags, "");
    EXPECT_EQ(entry(QStringLiteral("Cal"))->getData(QStringLiteral("s")), "");
    EXPECT_EQ(entry(QStringLiteral("Oli"))->getData(QStringLiteral("s")), "Sam");
}

TEST_F(NameListTest, ANameDeletedAfterItsLastSightingStaysDeleted) {
    // Dan was deleted one second after the sighting in the list and stays deleted. Eve was deleted
    // at the very second of it, which is not later, so she returns and her deletion record is
    // dropped.
    const double sighting = double(now()) + 100; // what the list says of both
    directory().deleteKey(QStringLiteral("Dan"), sighting + 1, false);
    directory().deleteKey(QStringLiteral("Eve"), sighting, false);
    receiveList(QStringLiteral("Ben"), {{"Dan"}}, true);
    EXPECT_EQ(entry(QStringLiteral("Dan")), nullptr);
    EXPECT_EQ(closing(), "0 0  0 0");

    receiveList(QStringLiteral("Ben"), {{"Eve"}}, true);
    EXPECT_NE(entry(QStringLiteral("Eve")), nullptr);
    EXPECT_FALSE(directory().deletedNames().defined(QStringLiteral("Eve")));
    EXPECT_TRUE(directory().deletedNames().defined(QStringLiteral("Dan")));
}

// --- what a peer cannot do
// ------------------------------------------------------------------------

TEST_F(NameListTest, UnusableNamesAndValuesAreSkippedWithOneLine) {
    // Of eight entries only Dan is usable. The seven skipped are the four names with a separator
    // or control character, the empty name, Fay, whose value is no record, and Gus, whose record
    // belongs to another name.
    auto list = nameList({{"Dan"}, {"A;B"}, {"C:D"}, {"E/F"}, {"G\x01H"}});
    list->set(QString(), list->get(QStringLiteral("Dan")));
    list->set(QStringLiteral("Fay"), QStringLiteral("no record"));
    list->set(QStringLiteral("Gus"), list->get(QStringLiteral("Dan"))); // Dan's record
    for (bool merge : {true, false}) {
        QList<std::pair<QString, Variant>> sets{{QStringLiteral("VKnameList"), list}};
        if (merge) {
            sets.append({QStringLiteral("VKnameList+"), Variant(true)});
        }
        receiveHere(*settingsMail(QStringLiteral("Ben"), sets));
        // The pattern hides Oli, Ben and Cal, because Ben and Cal survive the merge but not the
        // replacement; what is left must be the same both times.
        EXPECT_EQ(names().filter(QRegularExpression(QStringLiteral("^(?!Oli|Ben|Cal)"))),
                  QStringList{"Dan"})
            << merge;
    }
    EXPECT_EQ(net.text().count("Skipped 7 entries of the name list from Ben"), 2);
    EXPECT_TRUE(reports.quitCodes.empty());
}

// Zed is unknown here, so his word gets a client's weight: Dan is added as unavailable, Cal stays
// available and nothing is requeued.
TEST_F(NameListTest, ASenderWithoutAnEntryIsTakenForAClient) {
    receiveList(QStringLiteral("Zed"), {{"Dan", true, 5}, {"Cal", false, 0}}, true);
    EXPECT_FALSE(entry(QStringLiteral("Dan"))->TCPIPdest().available());
    EXPECT_TRUE(entry(QStringLiteral("Cal"))->isAvailable());
    EXPECT_EQ(server->requeues, 0);
}

TEST_F(NameListTest, AListAddsNewUsersOnlyUpToTheDirectorysBound) {
    makeServer(QStringLiteral("Ben"));
    // Fills the directory to one below the bound. Dan takes the last place, Eve and Fay are the
    // two skipped, and Cal is still updated because he needs no new place.
    for (qsizetype i = directory().len(); i < TQmessengerServer::kMaxListedUsers - 1; ++i) {
        const QString name = QStringLiteral("u%1").arg(i);
        directory().set(
            name, std::make_shared<TQdestination>(name, QString(), QString(), QString(), 0.0));
    }
    receiveList(QStringLiteral("Ben"), {{"Dan"}, {"Eve"}, {"Fay"}, {"Cal", false, 0}}, true);

    EXPECT_EQ(directory().len(), TQmessengerServer::kMaxListedUsers);
    EXPECT_NE(entry(QStringLiteral("Dan")), nullptr);
    EXPECT_EQ(entry(QStringLiteral("Fay")), nullptr);
    EXPECT_FALSE(entry(QStringLiteral("Cal"))->TCPIPdest().available()) << "known users merge";
    EXPECT_EQ(net.text().count("Skipped 2 new users of the name list from Ben"), 1);
}

} // namespace
} // namespace pax

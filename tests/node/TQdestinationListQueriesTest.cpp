/*
 * Checks what the user directory answers to queries, for a fixed cast of five users, and how
 * subnetStuff compares two addresses under a mask. SetUp fills the directory and then zeroes the
 * record of events and writes, so a test sees only the effects of its own calls. The expected
 * lists are compared with their order, which makes the order of the calls in SetUp part of what is
 * tested. The last test needs no directory and runs a table of masks and addresses.
 */
#include "node/subnetStuff.h"
#include "tests/node/DirectoryFixture.h"
#include "tests/node/FakeNetworkInformation.h"

namespace pax {
namespace {

// Keeps the order of the items, so a comparison with the result checks order as well as content.
QStringList texts(const list& items) {
    QStringList out;
    for (qsizetype i = 0; i < items.len(); ++i) {
        out.append(items.get(i).toText());
    }
    return out;
}

// The own user Oli (server, available), Amy (server, available), Ben (available), Cal (server,
// gone, seen earlier) and Dan (gone, only heard of through another node's name list).
class TQdestinationListQueries : public testing::DirectoryFixture {
protected:
    void SetUp() override {
        open().setDefault(true);
        // The flag is set on the held entry itself, so setDefault has to come first: it puts Oli
        // into the directory.
        entry("Oli")->flags = QStringLiteral("s");
        see(QStringLiteral("Amy"), QStringLiteral("127.0.0.2"), QStringLiteral("s"));
        see(QStringLiteral("Ben"), QStringLiteral("127.0.0.3"));
        see(QStringLiteral("Cal"), QStringLiteral("127.0.0.4"), QStringLiteral("s"));
        // Cal must be seen before he is made unavailable. That leaves him with a sighting by this
        // node, which Dan lacks.
        directory->setUnavailable(QStringLiteral("Cal"));
        std::shared_ptr<TQdestination> dan;
        directory->makeIfNotDefined(QStringLiteral("Dan"), dan, QString(), QString(), QString(),
                                    1600000000);
        // Building the cast has raised events of its own, and the tests below expect exact lists
        // and counts.
        events.clear();
        writer->writes = 0;
    }
};

TEST_F(TQdestinationListQueries, FlagListsRunOppositeToDirectoryOrder) {
    const QString s = QStringLiteral("s");
    EXPECT_EQ(texts(directory->getAllNamesAsList(QString())),
              (QStringList{"Oli", "Amy", "Ben", "Cal", "Dan"}));
    // The second argument keeps only available users and the third leaves out the own user. Of the
    // flagged Oli, Amy and Cal, that leaves Amy.
    EXPECT_EQ(texts(directory->getFlagNamesList(s, true, true, false, QString())),
              QStringList{"Amy"});
    EXPECT_EQ(texts(directory->getFlagNamesList(s, false, true, false, QString())),
              (QStringList{"Cal", "Amy"}));
    EXPECT_EQ(texts(directory->getFlagNamesList(s, false, false, false, QString())),
              (QStringList{"Cal", "Amy", "Oli"}));
    // The excepted name is matched without regard to letter case: "cal" removes Cal.
    EXPECT_EQ(texts(directory->getFlagNamesList(s, false, false, false, QStringLiteral("cal"))),
              (QStringList{"Amy", "Oli"}));
    EXPECT_EQ(texts(directory->getNotFlagNamesList(s, false, true, false, QString())),
              (QStringList{"Dan", "Ben"}));
    // Setting the fourth argument drops Dan, whom this node never saw itself.
    EXPECT_EQ(texts(directory->getNotFlagNamesList(s, false, true, true, QString())),
              QStringList{"Ben"});
    // A null flag matches nobody in either list. It does not mean "no filter".
    EXPECT_EQ(directory->getFlagNamesList(QString(), false, false, false, QString()).len(), 0);
    EXPECT_EQ(directory->getNotFlagNamesList(QString(), false, false, false, QString()).len(), 0);
}

TEST_F(TQdestinationListQueries, AvailableNamesAreAppendedInDirectoryOrder) {
    struct Case {
        const char* except;
        const char* flag;
        bool notOwn;
        QStringList names;
    };
    // Here the flag shuts out the users who carry it: "s" removes Oli and Amy and leaves Ben.
    // Every row starts with "earlier" because the method adds to the list it is given and does not
    // clear it. Cal and Dan are in no row, since they are gone.
    const Case cases[] = {
        {"", "s", false, {"earlier", "Ben"}},
        {"", "", false, {"earlier", "Oli", "Amy", "Ben"}},
        {"Amy", "", false, {"earlier", "Oli", "Ben"}},
        {"", "", true, {"earlier", "Amy", "Ben"}},
    };
    for (const Case& c : cases) {
        list names{QStringLiteral("earlier")};
        directory->getAvailableNamesList(names, QString::fromLatin1(c.except),
                                         QString::fromLatin1(c.flag), c.notOwn);
        EXPECT_EQ(texts(names), c.names) << c.except << "/" << c.flag << "/" << c.notOwn;
    }
    EXPECT_TRUE(directory->isAvailable(QStringLiteral("ben")));
    EXPECT_FALSE(directory->isAvailable(QStringLiteral("Cal")));
    EXPECT_FALSE(directory->isAvailable(QStringLiteral("Nobody")));
}

TEST_F(TQdestinationListQueries, SortedNamesIgnoreLetterCaseAndCanLeaveOutTheOwnUser) {
    see(QStringLiteral("abe"), QStringLiteral("127.0.0.5"));
    QStringList names;
    directory->getSortedDestinationList(names, false, false);
    // A comparison by character code would put "abe" last, after all the capitals.
    EXPECT_EQ(names, (QStringList{"abe", "Amy", "Ben", "Cal", "Dan", "Oli"}));
    names.clear();
    directory->getSortedDestinationList(names, false, true);
    EXPECT_EQ(names, (QStringList{"abe", "Amy", "Ben", "Cal", "Dan"}));
}

TEST_F(TQdestinationListQueries, LastNameOrderUsesTheLastWordUnlessANameHasAComma) {
    directory->clearList();
    // clearList keeps the own user, so Oli has to be deleted separately. The deletion times
    // recorded for the old cast do not hinder the names added next, as none of them is the same.
    directory->deleteKey(QStringLiteral("Oli"), 0, false);
    for (const char* name : {"Ann Smith", "Bob Jones", "Smith, Carl", "Zoe", "Ann Lee Smith"}) {
        directory->addTCPIP(QString::fromUtf8(name), QString(), false, QString(), QString(),
                            QString(), true);
    }
    QStringList names;
    directory->getSortedDestinationList(names, true, false);
    // Bob Jones sorts under Jones and the two Ann names under Smith. "Smith, Carl" has a comma and
    // sorts as it is written, and the single word Zoe sorts under itself.
    EXPECT_EQ(names,
              (QStringList{"Bob Jones", "Ann Smith", "Ann Lee Smith", "Smith, Carl", "Zoe"}));
}

TEST_F(TQdestinationListQueries, ChangeDataStampsTellsOfTheOneUserAndSavesOnce) {
    directory->changeData(QStringLiteral("Ben"), QStringLiteral("+t"), QStringLiteral("Out"),
                          QString());
    EXPECT_EQ(entry("Ben")->getData("+t"), "Out");
    // With a null time no "+d" key is made at all, not even an empty one.
    EXPECT_FALSE(entry("Ben")->data()->hasKey("+d"));
    EXPECT_EQ(events, QStringList{"data Ben"});
    EXPECT_EQ(writer->writes, 1);

    directory->changeData(QStringLiteral("ben"), QStringLiteral("+t"), QStringLiteral("In"),
                          QStringLiteral("1700000123"));
    EXPECT_EQ(entry("Ben")->getData("+d"), "1700000123");
    // The entry is found whatever the letter case, but observers get the name as the caller
    // spelled it.
    EXPECT_EQ(events, (QStringList{"data Ben", "data ben"}));
    EXPECT_EQ(writer->writes, 2);
    EXPECT_TRUE(writer->handed.last().contains("+t=In|+d=1700000123"));

    directory->changeData(QStringLiteral("Nobody"), QStringLiteral("+t"), QStringLiteral("In"),
                          QStringLiteral("1"));
    directory->changeDataNoRefreshSave(QStringLiteral("Amy"), QStringLiteral("+n"),
                                       QStringLiteral("lunch"), QStringLiteral("1700000200"));
    EXPECT_EQ(entry("Amy")->getData("+d"), "1700000200");
    directory->changePrivateData(QStringLiteral("Amy"), QStringLiteral("h"), QStringLiteral("1"));
    EXPECT_EQ(events.size(), 2);
    // The three calls since the last count add one write and no event between them, and the
    // unknown name creates no user.
    EXPECT_EQ(writer->writes, 3);
    EXPECT_FALSE(directory->defined(QStringLiteral("Nobody")));
}

TEST_F(TQdestinationListQueries, PublicCopiesLeaveOutPrivateKeys) {
    entry("Ben")->setData(QStringLiteral("h"), QStringLiteral("1"));
    entry("Ben")->setData(QStringLiteral("+t"), QStringLiteral("In"));
    // The key is declared private after Ben already holds it, so it has to be filtered out when
    // the copy is made.
    directory->addPrivateKey(QStringLiteral("h"));
    const auto copy = directory->getPublicDest(QStringLiteral("Ben"));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->data()->hasKey("h"));
    EXPECT_EQ(copy->getData("+t"), "In");
    EXPECT_EQ(entry("Ben")->getData("h"), "1");
    EXPECT_EQ(directory->getPublicDest(QStringLiteral("Nobody")), nullptr);

    const auto everybody = directory->getPublicList();
    EXPECT_EQ(everybody->len(), 5);
    // The public list holds copies, including those of users who are gone, so changing one leaves
    // the directory as it was.
    EXPECT_NE(everybody->get("Ben").objectAs<TQdestination>(), entry("Ben"));

    EXPECT_TRUE(directory->isMyClient(QStringLiteral("Ben")));
    EXPECT_FALSE(directory->isMyClient(QStringLiteral("Amy")));
    EXPECT_FALSE(directory->isMyClient(QStringLiteral("Dan")));
    // Of the cast only Ben is available without the server flag. Unlike the public list, this hash
    // holds the directory's own entries, so a change made through it reaches the directory.
    const auto clients = directory->getMyClientsDestHash();
    ASSERT_EQ(clients->len(), 1);
    EXPECT_EQ(clients->get("Ben").objectAs<TQdestination>(), entry("Ben"));
}

TEST_F(TQdestinationListQueries, SameSubnetComparesTheGroupsTheMachineMaskCovers) {
    auto machine = std::make_shared<testing::FakeNetworkInformation>();
    directory->setNetworkInformation(machine);
    // The machine has no address yet, hence no mask to compare with, and the answer is no.
    EXPECT_FALSE(directory->areAddressesOnSameSubnet("127.0.1.5", "127.0.1.200"));

    machine->addAddress("127.0.1.1", "255.255.255.0");
    EXPECT_TRUE(directory->areAddressesOnSameSubnet("127.0.1.5", "127.0.1.200"));
    EXPECT_FALSE(directory->areAddressesOnSameSubnet("127.0.1.5", "127.0.2.5"));
    // Text that is no address counts as a different subnet.
    EXPECT_FALSE(directory->areAddressesOnSameSubnet("127.0.1.5", "no address"));
}

TEST(subnetStuff, AddressesAgreeInEveryBitTheMaskSets) {
    struct Case {
        const char* mask;
        const char* first;
        const char* second;
        bool same;
    };
    // Masks work on bits, not on whole groups. 240 is 1111 0000, so 12 (0000 1100) and 5 (0000
    // 0101) agree in the four bits that count. 254 ignores the last bit, which makes 3 and 2
    // equal. 128 splits the last group in half: 99 and 20 lie in the lower half, 200 in the upper.
    // An address with three or five groups, or with a group above 255, never matches.
    const Case cases[] = {
        {"255.255.255.0", "127.0.1.99", "127.0.1.20", true},
        {"255.255.255.0", "127.0.2.5", "127.0.1.20", false},
        {"255.255.255.0", "127.0.10.5", "127.0.1.20", false},
        {"255.255.0.0", "127.0.200.1", "127.0.5.9", true},
        {"255.255.240.0", "127.16.200.1", "127.16.5.9", false}, // .200 is 1100 1000: 4 bits differ
        {"255.255.240.0", "127.16.12.1", "127.16.5.9", true},
        {"255.255.254.0", "127.0.3.1", "127.0.2.9", true},
        {"255.0.0.0", "127.9.9.9", "127.0.0.1", true},
        {"255.255.255.128", "127.0.1.99", "127.0.1.20", true},
        {"255.255.255.128", "127.0.1.200", "127.0.1.20", false},
        {"255.255.255.128", "127.9.0.1", "127.0.0.1", false},
        {"255.255.255.0", "no groups", "127.0.0.1", false},
        {"255.255.255.0", "127.0.1", "127.0.1.20", false},
        {"255.255.255.0", "127.0.1.256", "127.0.1.20", false},
        {"255.255.255.0", "127.0.1.2.3", "127.0.1.20", false},
        {"", "127.0.1.2", "127.0.1.2", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(subnetStuff::sameSubnet(QHostAddress(QString::fromLatin1(c.mask)),
                                          QString::fromLatin1(c.first),
                                          QString::fromLatin1(c.second)),
                  c.same)
            << c.mask << " " << c.first;
    }
}

} // namespace
} // namespace pax

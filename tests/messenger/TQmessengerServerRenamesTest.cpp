/*
 * Checks what a server messenger does when a user is renamed, either by a direct call of
 * handleNameChange or by a received "chgName" control message. A subclass records the name-based
 * settings hook or makes it fail, and the fixture adds a networking store on disk and a counter of
 * Bonjour registrations. The tests rename a user and then compare the directory, the deleted
 * names, the stored settings and these records. A failure ends differently on the two ways, so
 * both are driven.
 */
#include "messenger/TQmessengerServer.h"
#include "messenger/TQroutingTable.h"
#include "node/CoreDeletedNames.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/support/RecordingPrefsClient.h"

#include <cmath>
#include <stdexcept>

namespace pax {
namespace {

// A server messenger whose name-based settings hook is recorded, or fails on demand.
class RenamingServer : public TQmessengerServer {
public:
    RenamingServer(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                   randomGetter& random)
        : TQmessengerServer(dataFolder, node, client, random) {}
    // Throws before it records, so a failed call leaves no trace in hookCalls.
    void changeNameBasedSettings(const QString& oldName, const QString& newName) override {
        if (failHook) {
            throw std::runtime_error("hook failed");
        }
        hookCalls.append(oldName + u'>' + newName);
    }
    QStringList hookCalls;
    bool failHook = false;
};

// Oli's node with the renaming messenger, network settings on disk and a listening side that
// counts its Bonjour registrations.
class RenamesFixture : public testing::MessengerFixture {
protected:
    // The same object goes into server and into the inherited messenger, so the base fixture and
    // the tests act on one messenger. The networking store is a member with an initialiser, so it
    // exists before this body passes its address on.
    RenamesFixture() {
        server = TQmessenger::create<RenamingServer>(dataFolder(), *node, &client, random);
        messenger = server;
        server->setSettingsStores(nullptr, &networking);
        TQscanSources sources;
        sources.registerBonjour = [this] { ++bonjourRegistrations; };
        server->setScanSources(sources);
    }

    // A "chgName" from Ben, handed to the messenger as the node hands it over.
    QString receiveRename(const QString& oldName, const QString& newName, double date) {
        auto message = fromBen(QStringLiteral("msg"));
        message->set(QStringLiteral("id"), QStringLiteral("r%1").arg(++m_ids));
        message->set(QStringLiteral("date"), Variant(date));
        message->set(QStringLiteral("orig"), QStringLiteral("Ben"));
        message->set(QStringLiteral("VKtype"), QStringLiteral("ctrl"));
        message->set(QStringLiteral("VKctrlType"), QStringLiteral("chgName"));
        message->set(QStringLiteral("name"), oldName);
        message->set(QStringLiteral("nameNew"), newName);
        // An applied, an ignored and a failed rename all give an empty result, so a test must look
        // at the directory or the log to tell them apart.
        return testing::acceptedResult(
            server->TQreceiverClientReceiveMessage(*message, QStringLiteral("msg"), false, false));
    }
    double deletionTime(const QString& name) {
        return directory().deletedNames().deletionTime(name);
    }

    preferences networking{folder.path(), nullptr, QStringLiteral("networking"),
                           QStringLiteral("prefs"), QString()};
    std::shared_ptr<RenamingServer> server;
    int bonjourRegistrations = 0;

private:
    int m_ids = 0;
};

TEST_F(RenamesFixture, ARenameMovesTheUserAndEveryViaServerKeyAndRegistersBonjourAgain) {
    // Cal's key holds the old name, so it has to follow the rename although Cal himself keeps his
    // name.
    entry(QStringLiteral("Cal"))->setData(QStringLiteral("s"), QStringLiteral("Ben"));
    server->handleNameChange(QStringLiteral("Ben"), QStringLiteral("Bob"), 0);
    EXPECT_EQ(entry(QStringLiteral("Ben")), nullptr);
    ASSERT_NE(entry(QStringLiteral("Bob")), nullptr);
    EXPECT_EQ(entry(QStringLiteral("Cal"))->getData(QStringLiteral("s")), "Bob");
    EXPECT_EQ(node->myname(), "Oli");
    EXPECT_EQ(server->hookCalls, QStringList{"Ben>Bob"});
    EXPECT_EQ(bonjourRegistrations, 1);

    // A name the directory does not hold changes no entry, and the rest still runs.
    server->handleNameChange(QStringLiteral("Nobody"), QStringLiteral("Someone"), 0);
    EXPECT_EQ(entry(QStringLiteral("Someone")), nullptr);
    EXPECT_EQ(server->hookCalls.size(), 2);
    EXPECT_EQ(bonjourRegistrations, 2);
}

TEST_F(RenamesFixture, TheOldNameIsDeletedAsOfTheRenamesDate) {
    // Read once, because the recorded times are compared exactly. The call needs this-> since the
    // new local variable already hides the method in its own initialiser.
    const double now = double(this->now());
    const struct {
        const char* oldName;
        double date;
        // Zero stands for the current time, while past and even negative dates are kept as they
        // are. A date of now + 1e6 is cut to now + maxDeletionLeadSeconds, and a NaN, for which
        // every ordering comparison is false, ends at the same limit.
        double recorded;
    } cases[] = {
        {"U1", 0, now},
        {"U2", now - 100, now - 100},
        {"U3", -5, -5},
        // A date far ahead would keep the name out for good.
        {"U4", now + 1e6, now + double(TQnode::maxDeletionLeadSeconds)},
        {"U5", std::nan(""), now + double(TQnode::maxDeletionLeadSeconds)},
    };
    for (const auto& c : cases) {
        // Every case has its own old name, so no earlier record can decide a later result. The
        // directory holds none of them: the deletion is recorded for an unknown user too.
        server->handleNameChange(QString::fromUtf8(c.oldName), QStringLiteral("New") + c.oldName,
                                 c.date);
        EXPECT_EQ(deletionTime(QString::fromUtf8(c.oldName)), c.recorded) << c.oldName;
    }
}

TEST_F(RenamesFixture, AReceivedRenameOfTheLocalUserRenamesNodeAndIdentityQuietly) {
    preferences identity(folder.path(), nullptr, QStringLiteral("identity"),
                         QStringLiteral("prefs"), QString());
    identity.setSave(QStringLiteral("name"), QStringLiteral("Oli"));
    // The application sends "chgName" when it hears of a new name: it must not hear of this one.
    RecordingPrefsClient told;
    // Registered after the name was first saved, so that write is not among the recorded calls.
    const Registration telling = identity.registerPrefClientScoped(&told, QStringLiteral("name"));
    context.identityStore = &identity;

    EXPECT_EQ(receiveRename(QStringLiteral("Oli"), QStringLiteral("Oliver"), now() - 100), "");
    EXPECT_EQ(node->myname(), "Oliver");
    EXPECT_EQ(identity.get(QStringLiteral("name")).toText(), "Oliver");
    EXPECT_NE(entry(QStringLiteral("Oliver")), nullptr);
    EXPECT_EQ(deletionTime(QStringLiteral("Oli")), double(now() - 100));
    // The stored name has changed, yet no client was told, so this rename cannot set off another
    // "chgName".
    EXPECT_TRUE(told.calls.empty());
    EXPECT_EQ(bonjourRegistrations, 1);
    EXPECT_EQ(messenger->messageStore().len(), 0);
}

TEST_F(RenamesFixture, OnlyASingleServerTableFollowsTheRenameIntoTheSettingsFile) {
    const struct {
        const char* routing; // nullptr: no table
        const char* oldName;
        // Sam is replaced for the old name "sam", so the match ignores case. "Pat:Sam" stays
        // although it contains Sam, because it is more than a single server name, and without a
        // table the setting keeps "none".
        const char* stored; // "routing" in the file afterwards
    } cases[] = {
        {"Sam", "sam", "Max"},
        {"Sam", "Pat", "Sam"},
        {"Pat:Sam", "Sam", "Pat:Sam"},
        {nullptr, "Sam", "none"},
    };
    for (const auto& c : cases) {
        networking.setSave(QStringLiteral("routing"),
                           c.routing ? QString::fromUtf8(c.routing) : QStringLiteral("none"));
        server->routingTable =
            c.routing ? std::make_shared<TQroutingTable>(QString::fromUtf8(c.routing)) : nullptr;
        // As the application does: a new "routing" replaces the engine's table.
        RecordingPrefsClient application;
        application.onChange = [&](const QString&) {
            server->routingTable = std::make_shared<TQroutingTable>(
                networking.get(QStringLiteral("routing")).toText());
        };
        // Made after the set-up write above, so the count below covers the rename alone, and
        // dropped at the end of each pass, so the cases do not add up.
        const Registration listening =
            networking.registerPrefClientScoped(&application, QStringLiteral("routing"));

        server->handleNameChange(QString::fromUtf8(c.oldName), QStringLiteral("Max"), 0);
        // A fresh store reads the folder again, which proves that the value was saved and not just
        // held in memory.
        const preferences onDisk(folder.path(), nullptr, QStringLiteral("networking"),
                                 QStringLiteral("prefs"), QString());
        EXPECT_EQ(onDisk.get(QStringLiteral("routing")).toText(), c.stored) << c.routing;
        EXPECT_EQ(application.calls.size(), QString(c.stored) == "Max" ? 1u : 0u) << c.routing;
        if (server->routingTable) {
            EXPECT_EQ(server->routingTable->serialize(), c.stored) << c.routing;
        }
    }
}

TEST_F(RenamesFixture, AReceivedRenameToAnUnusableNameIsIgnored) {
    net.setLevel(3);
    const struct {
        const char* oldName;
        const char* newName;
    } cases[] = {
        {"Ben", ""},      {"Ben", "Be:n"},  {"Ben", "Be/n"},  {"Ben", "Be;n"},
        {"Ben", "B\x01"}, {"Ben", "B\x7f"}, {"B\x02", "Bob"},
    };
    for (const auto& c : cases) {
        // The last pair has the control character in the old name, so both names are checked. The
        // result is empty here as for a good rename, so the checks after the loop carry the proof.
        EXPECT_EQ(receiveRename(QString::fromUtf8(c.oldName), QString::fromUtf8(c.newName), 0), "");
    }
    EXPECT_NE(entry(QStringLiteral("Ben")), nullptr);
    EXPECT_EQ(directory().len(), 3);
    EXPECT_TRUE(server->hookCalls.isEmpty());
    EXPECT_EQ(bonjourRegistrations, 0);
    EXPECT_TRUE(net.has("TQmessengerServer", "Ignored the unusable name \"B\\x01\" in a rename"));
}

TEST_F(RenamesFixture, AFailedRenameEndsAPeersHandlingButReportsTheUsersOwn) {
    // The hook fails for both renames below. Ben's arrives as a message and leaves a log line;
    // Oli's is called directly and must give exactly one quit code and a report naming the method.
    server->failHook = true;
    EXPECT_EQ(receiveRename(QStringLiteral("Ben"), QStringLiteral("Bob"), 0), "");
    EXPECT_TRUE(reports.quitCodes.empty());
    EXPECT_TRUE(net.text().contains("hook failed"));

    server->handleNameChange(QStringLiteral("Oli"), QStringLiteral("Oliver"), 0);
    ASSERT_EQ(reports.quitCodes.size(), 1u);
    EXPECT_TRUE(reports.shownReports.join(u' ').contains("TQmessengerServer:handleNameChange"));
}

} // namespace
} // namespace pax

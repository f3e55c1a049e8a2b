/*
 * Checks what the roster messenger sends when a scan ends, when a new user turns up and when the
 * periodic push is due. RecordingScans replaces the three sending methods with notes, so the
 * decisions are the messenger's own while none of these mails leaves the node; taken() hands the
 * notes over and empties them, so each check covers only what came since the last one. Full
 * updates pass through a gathering window on hand-driven timers, and a test ends that window with
 * endUpdateRound() when it needs the next update to come at once.
 */
#include "node/TQdestinationList.h"
#include "roster/PXTmessenger.h"
#include "roster/fullUpdateCoalescer.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/support/ManualTimers.h"

#include <stdexcept>
#include <utility>

namespace pax {
namespace {

// Writes down the list requests, pushes and full updates it is asked for instead of sending
// them, as "ask Ben;Sam", "push" and "update", each marked "(scanning)" while amScanning held.
class RecordingScans : public PXTmessenger {
public:
    RecordingScans(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                   randomGetter& random, const timerDriverFactory& timers)
        : PXTmessenger(dataFolder, node, client, random, timers) {}

    void sendControlMailReqSettings(const QString& sets, const QStringList& recipients,
                                    const QString& requestID) override {
        // Thrown before the note, so a failed request leaves no trace in sent.
        if (failRequests) {
            throw std::runtime_error("no request today");
        }
        QStringList names = recipients;
        // Sorted so that the note does not depend on the order in which the messenger lists its
        // recipients.
        names.sort(Qt::CaseInsensitive);
        note(QStringLiteral("ask ") + names.join(u';'));
        EXPECT_EQ(sets, "VKnameList+");
        EXPECT_TRUE(requestID.isEmpty());
    }
    void sendEntireNameList(bool leaveOutServers, const QString& nameLeftOut) override {
        note(nameLeftOut.isEmpty() ? QStringLiteral("push")
                                   : QStringLiteral("push but ") + nameLeftOut);
        EXPECT_FALSE(leaveOutServers);
    }
    void sendControlMailUpdateSettingByName(const QString& name) override {
        note(name.isEmpty() ? QStringLiteral("update") : QStringLiteral("update ") + name);
    }
    QStringList taken() { return std::exchange(sent, {}); }

    QStringList sent;
    bool failRequests = false;

private:
    void note(const QString& what) {
        sent.append(amScanning ? what + QStringLiteral(" (scanning)") : what);
    }
};

// Oli's node with Ben and Cal seen directly, the server Sam seen directly, and Dee and the
// server Tim known only from a server's list: available there, never seen by this node.
class RosterScansTest : public testing::MessengerFixture {
protected:
    RosterScansTest() {
        roster = TQmessenger::create<RecordingScans>(dataFolder(), *node, &client, random,
                                                     timers.factory());
        messenger = roster;
        add(QStringLiteral("Sam"), QStringLiteral("s"), true);
        add(QStringLiteral("Dee"), QString(), false);
        add(QStringLiteral("Tim"), QStringLiteral("s"), false);
        // Adding the users has set off updates of its own; the round is ended so that each test
        // starts with no window open.
        endUpdateRound();
        roster->taken(); // what meeting them made
    }
    // The window of the gathered full updates ends, with what it gathered, and a quiet one after.
    void endUpdateRound() {
        // Both firings are needed: after the first a window is still running, and a new user met
        // then would wait for its end.
        timers.fireArmed(fullUpdateCoalescer::windowMilliseconds);
        timers.fireArmed(fullUpdateCoalescer::windowMilliseconds);
    }
    void setAvailable(const QStringList& names, bool available) {
        for (const QString& name : names) {
            entry(name)->TCPIPdest().setAvailable(available);
        }
    }
    QStringList scanPass() {
        // The flag amScanning goes up here and comes down only after TQnetworkScannerFinished has
        // done its sending, which is why the notes of a pass carry "(scanning)".
        roster->TQnetworkScannerScanning();
        roster->TQnetworkScannerFinished();
        EXPECT_FALSE(roster->amScanning);
        return roster->taken();
    }

    ManualTimers timers;
    std::shared_ptr<RecordingScans> roster;
};

TEST_F(RosterScansTest, AScanEndAsksForListsPushesOnAServerAndSendsTheFullUpdateLast) {
    const struct {
        const char* what;
        bool amServer;
        QStringList unavailable;
        QStringList sent;
    } cases[] = {
        {"client, a server seen", false, {}, {"ask Sam", "update"}},
        {"client, nobody seen", false, {"Ben", "Cal", "Sam"}, {"update"}},
        // Tim was never seen here, so he is not available to this node.
        {"server", true, {}, {"ask Sam", "push", "update"}},
        {"server, no other server", true, {"Sam"}, {"push", "update"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server flag is not taken back, so the cases with a server node come last.
        if (c.amServer) {
            node->myFlagsSet(QStringLiteral("s"));
        }
        // All four are made available first, as the case before may have put some of them off
        // line.
        setAvailable({"Ben", "Cal", "Sam", "Tim"}, true);
        setAvailable(c.unavailable, false);
        QStringList expected;
        for (const QString& sent : c.sent) {
            expected.append(sent + QStringLiteral(" (scanning)"));
        }
        EXPECT_EQ(scanPass(), expected);
    }
    // Four cases, one scan each: the client is told of the end once a pass.
    EXPECT_EQ(client.calls.count(QStringLiteral("scan finished")), 4);
}

TEST_F(RosterScansTest, AClientWithoutAServerInReachAsksOneUserItHasSeenDrawnAtRandom) {
    setAvailable({"Sam"}, false); // Tim stays available, but was never seen here
    QSet<QString> asked;
    // Each pass asks either Ben or Cal. At even odds twenty passes would miss one of them about
    // once in 524,288 runs, so both names are expected.
    for (int pass = 0; pass < 20; ++pass) {
        const QStringList sent = scanPass();
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent.back(), "update (scanning)");
        asked.insert(sent.front());
    }
    EXPECT_EQ(asked, (QSet<QString>{"ask Ben (scanning)", "ask Cal (scanning)"}));
}

TEST_F(RosterScansTest, AFailedScanEndIsReportedAndStillEndsThePass) {
    roster->failRequests = true;
    // The request to Sam fails first and the exception skips the full update after it; scanPass()
    // itself checks that amScanning is down again.
    EXPECT_TRUE(scanPass().isEmpty());
    ASSERT_EQ(reports.shownReports.size(), 1);
    EXPECT_TRUE(reports.shownReports.front().contains("PXTmessenger:TQnetworkScannerFininshed"))
        << reports.shownReports.front().toStdString();
}

TEST_F(RosterScansTest, OnlyARefreshForANewUserSendsTheFullUpdate) {
    see(QStringLiteral("Eve"), QStringLiteral("127.0.0.5"));
    EXPECT_EQ(roster->taken(), QStringList{"update"});
    see(QStringLiteral("Eve"), QStringLiteral("127.0.0.5")); // known now
    directory().refreshStatusClients(QString());
    // An update held back by the window would come out here, so the empty list below means that
    // none was asked for.
    endUpdateRound();
    EXPECT_TRUE(roster->taken().isEmpty());

    // A server's own steps come first: a new server is asked for its list, a server node pushes.
    node->myFlagsSet(QStringLiteral("s"));
    directory().addTCPIP(QStringLiteral("Una"), QStringLiteral("127.0.0.6"), true, QString(),
                         QString(), QStringLiteral("s"), true);
    // The push leaves out Una, whose own list is being asked for.
    EXPECT_EQ(roster->taken(), (QStringList{"ask Una", "push but Una", "update"}));
}

TEST_F(RosterScansTest, ABurstOfNewUsersCostsOneFullUpdateNowAndOneAtTheWindowsEnd) {
    // The first user sends an update at once and opens the window; the other 199 together cost one
    // more when it ends.
    for (int i = 0; i < 200; ++i) {
        see(QStringLiteral("New %1").arg(i), QStringLiteral("127.0.1.%1").arg(i));
    }
    EXPECT_EQ(roster->taken(), QStringList{"update"});
    timers.fireArmed(fullUpdateCoalescer::windowMilliseconds);
    EXPECT_EQ(roster->taken(), QStringList{"update"}) << "the others, gathered";
    timers.fireArmed(fullUpdateCoalescer::windowMilliseconds);
    EXPECT_TRUE(roster->taken().isEmpty()) << "a quiet window ends the round";
    see(QStringLiteral("Zed"), QStringLiteral("127.0.0.9"));
    EXPECT_EQ(roster->taken(), QStringList{"update"}) << "the next new user is told at once";
}

TEST_F(RosterScansTest, ThePeriodicPushGoesFromAServerOrWhileNoServerIsKnown) {
    const struct {
        const char* what;
        bool amServer;
        QStringList servers; // the users whose flags hold "s"
        QStringList sent;
    } cases[] = {
        {"client knowing servers", false, {"Sam", "Tim"}, {}},
        {"client knowing one off-line server", false, {"Tim"}, {}},
        {"client knowing no server", false, {}, {"push"}},
        {"server", true, {"Sam", "Tim"}, {"push"}},
    };
    // Tim counts as a known server even when unavailable: the flag decides, as the second case
    // shows.
    setAvailable({"Tim"}, false);
    for (const auto& c : cases) {
        for (const char* name : {"Sam", "Tim"}) {
            entry(name)->flags = c.servers.contains(name) ? QStringLiteral("s") : QString();
        }
        if (c.amServer) {
            node->myFlagsSet(QStringLiteral("s"));
        }
        roster->pushNameList();
        EXPECT_EQ(roster->taken(), c.sent) << c.what;
    }
}

} // namespace
} // namespace pax

/*
 * Checks when a messenger server sends its directory to other users, to whom, and with what
 * content. A recording subclass catches outgoing lists and requests, while the fixture supplies a
 * directory of direct and indirect users, a clock set by ticks and timers fired by hand.
 * Whole-directory pushes share one window: a push within 3600 ticks of the last one is refused and
 * arms a single deferred push. Single entries ignore that window, and the end of a scan asks known
 * servers for their lists and, on a server, pushes as well. Tests therefore move the clock before
 * each push that has to go out.
 */
#include "core/CRLFstuff.h"
#include "core/aHash.h"
#include "core/hashStuff.h"
#include "messenger/TQmessengerServer.h"
#include "messenger/serverSettingsPushTimer.h"
#include "node/TQnetworkScanner.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/net/SocketFakes.h"
#include "tests/node/ScanFakes.h"
#include "tests/support/ManualTimers.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace pax {
namespace {

using testing::eventually;

// Writes down the name lists and list requests it is asked to send, as
// "list Ben;Cal [Ben;Oli]" (recipients, then the names the list holds) and "ask Sam for
// VKnameList+"; sends them on only when a test asks for it.
class RecordingServer : public TQmessengerServer {
public:
    RecordingServer(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                    randomGetter& random, const timerDriverFactory& timers)
        : TQmessengerServer(dataFolder, node, client, random, timers) {}

    // Both kinds of list end up here: a single entry comes as a hash object, the whole directory
    // as text. The names are pulled out of either form so that the tests can compare them in one
    // notation.
    void sendControlMailSettings(const Dictionary& settings, const QStringList& recipients,
                                 const QString& requestID, bool admin) override {
        const Variant list = settings.value(QStringLiteral("VKnameList"));
        auto names = list.objectAs<hash>();
        if (list.isText()) { // the whole directory comes serialized as it travels
            lastListText = list.toText();
            auto decoded = std::make_shared<aHash>();
            hashStuff::unserializeHash(*decoded, CRLFstuff::CRLFdecoder(lastListText));
            names = decoded;
        }
        QStringList held;
        if (names) {
            names->keysAsStringList(held);
        }
        sent.append(QStringLiteral("list %1 [%2]").arg(sorted(recipients), sorted(held)));
        // These checks run for each list sent in any test: exactly the list and its merge mark,
        // with no request id and no admin flag.
        EXPECT_EQ(settings.count(), 2);
        EXPECT_EQ(settings.value(QStringLiteral("VKnameList+")), Variant(true));
        EXPECT_TRUE(requestID.isEmpty());
        EXPECT_FALSE(admin);
        // Unless a test sets sendOn, the list ends here and no mail reaches the message store.
        if (sendOn) {
            TQmessengerServer::sendControlMailSettings(settings, recipients, requestID, admin);
        }
    }
    void sendControlMailReqSettings(const QString& sets, const QStringList& recipients,
                                    const QString& requestID) override {
        // Throws before anything is recorded, standing in for a request that fails in the middle
        // of the work at a scan's end.
        if (failRequests) {
            throw std::runtime_error("no request today");
        }
        sent.append(QStringLiteral("ask %1 for %2").arg(sorted(recipients), sets));
        EXPECT_TRUE(requestID.isEmpty());
    }
    // Returns what was sent since the last call and empties the record, so that each check sees
    // only its own step.
    QStringList taken() { return std::exchange(sent, {}); }
    // The tick count of the last push that was let through; it also moves when that push had no
    // recipients.
    double lastPush() const { return lastSettingsSent; }

    QStringList sent;
    QString lastListText;
    bool sendOn = false;
    bool failRequests = false;

private:
    // Sorting makes the expected strings independent of the order in which the directory yields
    // its names. The list is taken by value, so the caller's stays as it is.
    static QString sorted(QStringList names) {
        names.sort(Qt::CaseInsensitive);
        return names.join(u';');
    }
};

// Oli's node with a recording server messenger whose timers fire by hand. Ben and Cal are
// seen directly, Sam is a server seen directly, Dee and Tim (a server) are known only from a
// server's list: available there, but never seen by this node.
class PushesFixture : public testing::MessengerFixture {
protected:
    // The recording server takes the place of the fixture's messenger, so code that goes through
    // either pointer reaches the same object. The last argument of add says whether this node has
    // seen the user itself.
    PushesFixture() {
        server = TQmessenger::create<RecordingServer>(dataFolder(), *node, &client, random,
                                                      timers.factory());
        messenger = server;
        add(QStringLiteral("Sam"), QStringLiteral("s"), true);
        add(QStringLiteral("Dee"), QString(), false);
        add(QStringLiteral("Tim"), QStringLiteral("s"), false);
        server->taken(); // the requests that meeting the server Sam made
    }
    // Moves the clock on until it reads exactly that tick count.
    void atTick(qint64 tick) {
        // Sixty ticks make a second, so the time is rounded up to the first microsecond that reads
        // as the tick. For tick 1 this gives 1000059 / 60 = 16667; rounding down to 16666 would
        // still read as tick 0.
        const qint64 target = (tick * 1000000 + 59) / 60;
        // The clock cannot go back, so a test has to ask for its ticks in ascending order.
        ASSERT_GE(target, context.fakeClock.microseconds());
        context.fakeClock.advanceMicroseconds(target - context.fakeClock.microseconds());
        ASSERT_EQ(context.fakeClock.ticks(), tick);
    }
    // Relies on the push timer being the first one the server gets from the factory.
    ManualTimers::Driver& pushTimer() { return timers.at(0); }
    void pushAll() { server->sendEntireNameList(false, QString()); }

    // Well beyond the 3600 ticks that count as closed after tick 0, so the first push of a test is
    // not refused.
    static constexpr qint64 kUp = 100000; // a machine up for a while, in ticks
    // The list names all six users, even those who do not receive it: Dee and Tim are listed
    // although they were never seen directly.
    const QString everybody = QStringLiteral("[Ben;Cal;Dee;Oli;Sam;Tim]");
    ManualTimers timers;
    std::shared_ptr<RecordingServer> server;
};

// --- whole-directory pushes -------------------------------------------------------------------

TEST_F(PushesFixture, APushGoesToTheUsersSeenDirectlyButThoseLeftOut) {
    // Dee and Tim are missing from each recipient list because this node has not seen them. The
    // name left out is matched without regard to case, as "ben" shows, and leaving out servers
    // drops Sam.
    const struct {
        bool leaveOutServers;
        const char* leftOut;
        QString sent;
    } cases[] = {
        {false, "", "list Ben;Cal;Sam " + everybody},
        {false, "ben", "list Cal;Sam " + everybody},
        {true, "", "list Ben;Cal " + everybody},
        {true, "Cal", "list Ben " + everybody},
    };
    qint64 tick = kUp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        // Each case starts one tick after the window has reopened, as otherwise only the first
        // push would go out.
        atTick(tick += 3601);
        server->sendEntireNameList(c.leaveOutServers, QString::fromLatin1(c.leftOut));
        EXPECT_EQ(server->taken(), QStringList{c.sent});
        EXPECT_EQ(server->lastPush(), double(tick));
        EXPECT_FALSE(pushTimer().armed);
    }
}

// A refused push leaves behind nothing but an armed timer. It is armed at kUp + 600 for 60
// seconds, that is 3600 ticks, and so is due at kUp + 4200, when the window that began at kUp has
// been open again for some time.
TEST_F(PushesFixture, PushesWithinTheWindowFoldIntoOneDeferredPushToEverybody) {
    atTick(kUp);
    pushAll();
    EXPECT_EQ(server->taken().size(), 1);

    atTick(kUp + 600); // 10 s later: refused, the timer armed for 60 s
    server->sendEntireNameList(true, QStringLiteral("Ben"));
    EXPECT_TRUE(server->taken().isEmpty());
    EXPECT_TRUE(pushTimer().armed);
    EXPECT_FALSE(pushTimer().repeating);
    EXPECT_EQ(pushTimer().periodMs, 60000);
    EXPECT_EQ(server->myServerSettingsPushTimer->mode(), Timer::ModeSingle);

    atTick(kUp + 1800); // a later refusal leaves the firing time where it was
    server->sendEntireNameList(false, QStringLiteral("Cal"));
    // Still one arming: if each refusal restarted the timer, a steady stream of requests could put
    // the push off without end.
    EXPECT_EQ(pushTimer().armings, 1);

    atTick(kUp + 4200); // 60 s after the first refusal: the refused arguments are not kept
    pushTimer().fire();
    EXPECT_EQ(server->taken(), QStringList{"list Ben;Cal;Sam " + everybody});
    EXPECT_FALSE(pushTimer().armed);
    EXPECT_EQ(server->myServerSettingsPushTimer->mode(), Timer::ModeOff);
}

// The last push must be more than 3600 ticks ago. At exactly 3600 the request is refused and the
// timer armed; one tick later it passes.
TEST_F(PushesFixture, TheWindowIsShutForExactly3600Ticks) {
    atTick(kUp);
    pushAll();
    server->taken();
    atTick(kUp + 3600);
    pushAll();
    EXPECT_TRUE(server->taken().isEmpty());
    EXPECT_TRUE(pushTimer().armed);

    atTick(kUp + 3601); // goes at once, and disarms the deferred push it makes needless
    pushAll();
    EXPECT_EQ(server->taken().size(), 1);
    EXPECT_FALSE(pushTimer().armed);
    // Firing a disarmed timer has no effect, so the push that went out directly is not repeated.
    pushTimer().fire();
    EXPECT_TRUE(server->taken().isEmpty());
}

TEST_F(PushesFixture, SoonAfterBootTheDeferredPushIsRefusedAgainAndArmsAnew) {
    atTick(60); // the window counts from tick 0 until a first push went out
    pushAll();
    EXPECT_TRUE(pushTimer().armed);
    // The test fires the timer at the last tick of the closed window. The refusal must arm it once
    // more, or the push would be lost; at 7200 it gets through.
    atTick(3600);
    pushTimer().fire();
    EXPECT_TRUE(server->taken().isEmpty());
    EXPECT_TRUE(pushTimer().armed);
    EXPECT_EQ(pushTimer().armings, 2);
    atTick(7200);
    pushTimer().fire();
    EXPECT_EQ(server->taken().size(), 1);
}

// Dee and Tim are still marked available, but without a sighting they do not count as reachable.
// The push finds no recipient and yet sets the time of the last push.
TEST_F(PushesFixture, APushWithNobodyToReachStillOpensANewWindow) {
    for (const char* name : {"Ben", "Cal", "Sam"}) {
        entry(name)->TCPIPdest().setAvailable(false);
    }
    atTick(kUp);
    pushAll();
    EXPECT_TRUE(server->taken().isEmpty());
    EXPECT_EQ(server->lastPush(), double(kUp));
    EXPECT_FALSE(pushTimer().armed);

    entry(QStringLiteral("Ben"))->TCPIPdest().setAvailable(true);
    // Only 60 ticks later, so Ben, though reachable again, has to wait for the deferred push.
    atTick(kUp + 60);
    pushAll();
    EXPECT_TRUE(server->taken().isEmpty());
    EXPECT_TRUE(pushTimer().armed);
}

TEST_F(PushesFixture, ThePushedMailCarriesTheDirectoryToMerge) {
    server->sendOn = true;
    atTick(kUp);
    pushAll();
    std::shared_ptr<TQmessage> mail;
    // The mail is made out of sight of the test and may take a moment. Exactly one message must
    // turn up before it is examined.
    ASSERT_TRUE(eventually([&] {
        QStringList ids;
        messenger->messageStore().keysAsStringList(ids);
        mail = ids.size() == 1 ? messenger->messageStore().getM(ids.front()) : nullptr;
        return mail != nullptr;
    }));
    EXPECT_EQ(mail->get("VKctrlType").toText(), "settings");
    EXPECT_TRUE(mail->get("VKnameList+").toBoolean());
    aHash names;
    hashStuff::unserializeHash(names, CRLFstuff::CRLFdecoder(mail->get("VKnameList").toText()));
    // The own entry is part of the mailed list too, so the counts match without a correction.
    EXPECT_EQ(names.len(), directory().len());
    const auto sam = names.get(QStringLiteral("Sam")).objectAs<TQdestination>();
    ASSERT_NE(sam, nullptr);
    EXPECT_EQ(sam->flags, "s");
    // The recipients come as one text separated by semicolons, in no promised order, and are
    // sorted for the comparison.
    QStringList to = mail->getTo().split(u';');
    to.sort();
    EXPECT_EQ(to, (QStringList{"Ben", "Cal", "Sam"}));
}

TEST_F(PushesFixture, EachPushCarriesTheDirectoryAsItIsNowByteForByte) {
    // Builds the expected text from a copy of the directory at the moment of the call, by the same
    // serialization and encoding that the pushed list has to match.
    const auto freshlySerialized = [&] {
        return CRLFstuff::CRLFencoder(hashStuff::serializeHash(*directory().clone()));
    };
    // The changes build on each other in this order. They come through directory methods and also
    // straight on an entry, as with Cal's "+n", so a serialized text kept from an earlier push
    // would show up as stale. A null in shows marks a change that adds no new text to look for.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* shows; // in the list after the change
    } cases[] = {
        {"nothing changed", [] {}, nullptr},
        {"one user's status",
         [&] {
             directory().changeData(QStringLiteral("Ben"), QStringLiteral("+t"),
                                    QStringLiteral("Out to lunch"), QStringLiteral("1700000100"));
         },
         "Out to lunch"},
        {"a record changed in place",
         [&] { entry("Cal")->setData(QStringLiteral("+n"), QStringLiteral("back at 4\5")); },
         "back at 4"},
        {"a sighting at a new address",
         [&] {
             directory().addTCPIP(QStringLiteral("Cal"), QStringLiteral("127.0.0.77"), true,
                                  QString(), QStringLiteral("2.0.1"), QString(), true);
         },
         "127.0.0.77"},
        {"a user gone unavailable", [&] { directory().setUnavailable(QStringLiteral("Ben")); },
         nullptr},
        {"a rename",
         [&] { directory().changeName(QStringLiteral("Dee"), QStringLiteral("Dora"), 1); }, "Dora"},
        {"a deletion", [&] { directory().deleteKey(QStringLiteral("Tim"), 1, true); }, nullptr},
        {"a new user",
         [&] {
             directory().addTCPIP(QStringLiteral("Zed"), QStringLiteral("127.0.0.9"), true,
                                  QString(), QStringLiteral("2.0.1"), QString(), true);
         },
         "Zed"},
    };
    qint64 tick = kUp;
    atTick(tick);
    pushAll();
    server->taken();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be read before the change and the push, since the push overwrites lastListText.
        const QString before = server->lastListText;
        c.change();
        atTick(tick += 3601);
        pushAll();
        const QStringList taken = server->taken();
        ASSERT_EQ(taken.size(), 1) << taken.join(u'|').toStdString();
        const QString pushed = server->lastListText;
        // Compares the raw text, not the decoded names, so a difference in any field or in the
        // order of the records counts.
        EXPECT_EQ(pushed, freshlySerialized());
        if (c.shows) {
            EXPECT_FALSE(before.contains(QString::fromLatin1(c.shows)));
            EXPECT_TRUE(pushed.contains(QString::fromLatin1(c.shows)));
        }
    }
    // After the rename to Dora and the deletion of Tim neither old name may be left anywhere in
    // the text.
    EXPECT_FALSE(server->lastListText.contains(QStringLiteral("Tim")));
    EXPECT_FALSE(server->lastListText.contains(QStringLiteral("Dee")));
}

// --- one user's entry -------------------------------------------------------------------------

TEST_F(PushesFixture, OneEntryGoesToEveryAvailableUserWhateverTheWindow) {
    // Shuts the window first, so the single entries that follow prove that they pass regardless of
    // it.
    atTick(kUp);
    pushAll();
    server->taken();
    // The name is found without regard to case and sent as the directory spells it. The user
    // himself is among the recipients, and an unknown name sends nothing.
    const struct {
        const char* name;
        QStringList sent;
    } cases[] = {
        {"cal", {"list Ben;Cal;Sam [Cal]"}},
        {"Oli", {"list Ben;Cal;Sam [Oli]"}},
        {"Nobody", {}},
    };
    for (const auto& c : cases) {
        server->sendNameListByName(QString::fromLatin1(c.name));
        EXPECT_EQ(server->taken(), c.sent) << c.name;
    }
    // Single entries neither restart the window nor arm the deferred push.
    EXPECT_EQ(server->lastPush(), double(kUp));
    EXPECT_FALSE(pushTimer().armed);
}

// --- scans ------------------------------------------------------------------------------------

TEST_F(PushesFixture, AScanEndAsksTheServersSeenDirectlyAndAServerPushes) {
    // Tim is a server too but is not asked in any row, because this node has not seen him. A
    // server first sends its requests and then its own list, which is the order of the third row.
    const struct {
        bool amServer;
        bool samAvailable;
        QStringList sent;
    } cases[] = {
        {false, true, {"ask Sam for VKnameList+"}},
        {false, false, {}},
        {true, true, {"ask Sam for VKnameList+", "list Ben;Cal;Sam " + everybody}},
        {true, false, {"list Ben;Cal " + everybody}},
    };
    qint64 tick = kUp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.join(u',').toStdString());
        atTick(tick += 3601);
        if (c.amServer) {
            // Nothing takes the flag back, so the rows for a server must come after those for a
            // client.
            node->myFlagsSet(QStringLiteral("s")); // the own entry, now a server, is not asked
        }
        entry(QStringLiteral("Sam"))->TCPIPdest().setAvailable(c.samAvailable);
        server->TQnetworkScannerScanning();
        EXPECT_TRUE(server->amScanning);
        server->TQnetworkScannerFinished();
        EXPECT_EQ(server->taken(), c.sent);
        EXPECT_FALSE(server->amScanning);
    }
    // The client hears of each of the four ends, whether or not anything was sent.
    EXPECT_EQ(client.calls.count(QStringLiteral("scan finished")), 4);
}

TEST_F(PushesFixture, AScanPassSetsTheFlagUntilItEndsOrIsAborted) {
    auto scanTimer = std::make_shared<testing::FakeScanTimer::State>();
    testing::FakeScanSide side;
    // No network settings are given, so there are no ranges and the pass concerns known users
    // only.
    server->setScanSources(
        {&side, nullptr, [&] { return std::make_unique<testing::FakeScanTimer>(scanTimer); }});

    server->scanNetwork();
    ASSERT_TRUE(server->scanner());
    EXPECT_TRUE(server->amScanning);
    const auto running = server->scanner();
    // An aborted pass must clear the scanner and the flag just as a finished one does; otherwise
    // the next scanNetwork would be turned away.
    running->abortScan();
    EXPECT_FALSE(server->scanner());
    EXPECT_FALSE(server->amScanning);
    // Drops whatever the aborted pass may have sent, so the last check sees the second pass alone.
    server->taken();

    server->scanNetwork();
    EXPECT_TRUE(server->amScanning);
    // Sam answers during the pass, which marked everybody unavailable when it began.
    directory().addTCPIP(QStringLiteral("Sam"), QStringLiteral("127.0.1.1"), true, QString(),
                         QString(), QStringLiteral("s"), true);
    for (int firings = 0; scanTimer->armed >= 0 && firings < 100; ++firings) {
        // Cleared before the action so that a new arming by the action survives and keeps the loop
        // going.
        scanTimer->armed = -1;
        scanTimer->action();
    }
    EXPECT_FALSE(server->scanner());
    EXPECT_FALSE(server->amScanning);
    // This node is no server here, so the end of the pass asks Sam but pushes no list.
    EXPECT_EQ(server->taken(), QStringList{"ask Sam for VKnameList+"});
}

// The exception from the request must not leave TQnetworkScannerFinished. It ends up as a single
// report, and the scanning flag is cleared all the same, so a failure does not make the server
// look busy for good.
TEST_F(PushesFixture, AFailedScanEndIsReportedAndStillEndsThePass) {
    server->failRequests = true;
    server->TQnetworkScannerScanning();
    server->TQnetworkScannerFinished();
    EXPECT_FALSE(server->amScanning);
    ASSERT_EQ(reports.shownReports.size(), 1);
    EXPECT_TRUE(
        reports.shownReports.front().contains("TQmessengerServer:TQnetworkScannerFininshed"))
        << reports.shownReports.front().toStdString();
}

} // namespace
} // namespace pax

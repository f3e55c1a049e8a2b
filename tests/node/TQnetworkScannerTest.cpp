/*
 * Runs network scans in simulated seconds and checks what happens at which second. start() creates
 * a scanner on the fixture's node with fake discovery and a fake timer, and run() fires that timer
 * until it is no longer armed, joining discovery events and logged pings into one timeline. The
 * pings are real entries of the node's send queue, which leave it when a test or the scanner ends
 * them. The fakes and the timer's state stay the same through a test, while each start() replaces
 * the scanner.
 */
#include "node/TQnetworkScanner.h"

#include "net/TQconnQueue.h"
#include "net/TQsendConn.h"
#include "net/TQstuff.h"
#include "tests/node/NodeFixture.h"
#include "tests/node/ScanFakes.h"

#include <QRegularExpression>

namespace pax {
namespace {

using testing::FakeScanTimer;

// Oli's node scanned with fake discovery and a timer that fires when the test says; pings stay
// queued (nothing runs the event loop) until a test answers them.
class ScannerTest : public testing::NodeFixture {
protected:
    ScannerTest() { make(); }
    // The scanner goes first, while the node and the fakes it was given still exist. Batch 0 then
    // clears what is left in the queue, and the bad-address flag is put back because it lives
    // outside the fixture and would reach the next test.
    ~ScannerTest() override {
        scanner.reset();
        node->clearSendQueue(0);
        TQNsetBadLocalIP(false);
    }

    // The scan may already run, and even finish, inside create(), so the side, the client and the
    // local address must be set before this is called.
    void start(std::optional<Dictionary> ranges, qint32 timeout = 2, qint32 maxConnections = 50) {
        scanner = TQnetworkScanner::create(*node, side, &client, std::move(ranges), timeout,
                                           maxConnections, std::make_unique<FakeScanTimer>(timer));
    }
    static Dictionary range(const QStringList& addresses) {
        Dictionary positions;
        for (const QString& address : addresses) {
            // The count is taken before the entry goes in, so three addresses get the values 0, 1
            // and 2.
            positions.setValue(address, qint32(positions.count()));
        }
        return positions;
    }
    // Fires the timer until the pass ends; returns what happened, as "second: event event",
    // for every firing (and the start) that did something.
    QString run() {
        QStringList timeline;
        // Collects what creation already did, which is why timelines can begin at second 0.
        note(timeline);
        // An armed value is a delay in milliseconds, and a negative one means that nothing is due.
        // The limit of 100 firings turns a scan that never ends into a failed comparison instead
        // of a hang.
        for (int firings = 0; timer->armed >= 0 && firings < 100; ++firings) {
            timer->now += timer->armed;
            // Must come before the action, which may arm the timer again. Disarming afterwards
            // would wipe out the next step.
            timer->armed = -1;
            if (beforeFiring) {
                beforeFiring(timer->now / 1000);
            }
            timer->action();
            note(timeline);
        }
        return timeline.join(QStringLiteral(" | "));
    }
    void note(QStringList& timeline) {
        static const QRegularExpression lines(QStringLiteral("TQnetworkScanner\\t([^\\r]+)\\r"));
        // Discovery events are put before pings of the same second, whatever their real order was.
        QStringList happened = side.events;
        side.events.clear();
        // Reads only what was logged since the last call, so a ping is listed once.
        const QString logged = net.text().mid(m_logSeen);
        m_logSeen = net.text().size();
        for (auto match = lines.globalMatch(logged); match.hasNext();) {
            const QString text = match.next().captured(1);
            // Has to be asked before the prefix below, since "scan finished" begins with "scan "
            // as well and would be listed like an address.
            if (text == QLatin1String("scan finished")) {
                happened.append(QStringLiteral("end"));
            } else if (text.startsWith(QLatin1String("scan "))) {
                happened.append(text.mid(5)); // the address pinged
            }
        }
        if (!happened.isEmpty()) {
            timeline.append(QString::number(timer->now / 1000) + QStringLiteral(": ") +
                            happened.join(u' '));
        }
    }
    // Every ping of the node answers now.
    void answerAll() {
        for (const auto& connection : node->sendQ()->connections()) {
            const auto send = std::static_pointer_cast<TQsendConn>(connection);
            // Aborting a ping takes it out of its batch, which is how these tests play an answer.
            // Sends of batch 0 belong to no scan and are left alone.
            if (send->isPing() && send->batchID() != 0) {
                send->abort();
            }
        }
    }

    // Shared with the scanner's timer, so run() can still read it after a firing in which the
    // scanner was destroyed.
    std::shared_ptr<FakeScanTimer::State> timer = std::make_shared<FakeScanTimer::State>();
    testing::FakeScanSide side;
    testing::RecordingScanClient client;
    std::shared_ptr<TQnetworkScanner> scanner;
    std::function<void(qint64 second)> beforeFiring;

private:
    // The length of the log that note() has read. It carries over from one scanner to the next.
    qsizetype m_logSeen = 0;
};

TEST_F(ScannerTest, WithNothingToDoThePassEndsInsideItsCreation) {
    const int savesBefore = writer->writes;
    // No ranges and no discovery leave no step to wait for, so the checks below need no firing.
    start(std::nullopt);
    EXPECT_EQ(client.events, QStringList({"scanning", "finished"}));
    EXPECT_TRUE(scanner->isFinished());
    EXPECT_EQ(timer->armed, -1);
    EXPECT_TRUE(net.has(QStringLiteral("TQnetworkScanner"), QStringLiteral("scan finished")));
    EXPECT_GT(writer->writes, savesBefore) << "the directory is saved";
    EXPECT_TRUE(entry(QStringLiteral("Oli"))->isAvailable());
}

TEST_F(ScannerTest, StepsFollowTheirTimingForEveryKindOfBatch) {
    const QStringList three = {"127.0.0.5", "127.0.0.6", "127.0.0.7"};
    struct Case {
        const char* what;
        bool discovery;
        qint32 timeout, maxConnections;
        bool answerAtOnce;
        const char* local;
        // With timeout 2 a silent batch sent at second 4 is cut off at 7 and the next goes at 8.
        // With timeout 0 the cut comes at 5 and the next batch at 6.
        const char* timeline;
    } cases[] = {
        {"unanswered batches are cut off timeout + 1 s after they went", true, 2, 2, false,
         "127.0.0.1", "0: browse | 2: hello | 4: 127.0.0.5 127.0.0.6 | 8: 127.0.0.7 | 12: end"},
        {"timeout 0 looks once", true, 0, 2, false, "127.0.0.1",
         "0: browse | 2: hello | 4: 127.0.0.5 127.0.0.6 | 6: 127.0.0.7 | 8: end"},
        {"answered batches are followed 2 s after", false, 2, 2, true, "127.0.0.1",
         "0: 127.0.0.5 127.0.0.6 | 2: 127.0.0.7 | 4: end"},
        {"a maxConnections below 1 counts as 1", false, 0, 0, true, "127.0.0.1",
         "0: 127.0.0.5 | 2: 127.0.0.6 | 4: 127.0.0.7 | 6: end"},
        {"the own address takes a place but is not pinged", false, 0, 2, true, "127.0.0.6",
         "0: 127.0.0.5 | 2: 127.0.0.7 | 4: end"},
    };
    // The shared timer state is reset for each case, so every timeline counts from second 0 again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *timer = {};
        client.events.clear();
        side.bonjour = side.udp = c.discovery;
        side.localAddress = QLatin1String(c.local);
        // Answers come before the scanner's own look at the batch, so a timeout of 2 is not waited
        // out: the next batch follows after 2 seconds instead of 4.
        beforeFiring = [&](qint64) {
            if (c.answerAtOnce) {
                answerAll();
            }
        };
        start(range(three), c.timeout, c.maxConnections);
        EXPECT_EQ(run(), QLatin1String(c.timeline));
        EXPECT_EQ(client.events, QStringList({"scanning", "finished"}));
        EXPECT_EQ(node->batchCount(scanner->batchID()), 0) << "the last batch is cleared";
    }
}

TEST_F(ScannerTest, PingsRangesAndSilentUsersOnceEach) {
    see(QStringLiteral("Ben"), QStringLiteral("127.0.0.2"));
    see(QStringLiteral("Cal"), QStringLiteral("127.0.0.3"));
    see(QStringLiteral("Dan"), QStringLiteral("127.0.0.9"));
    see(QStringLiteral("Eve"), QStringLiteral("127.0.0.4"));
    side.udp = true;
    beforeFiring = [&](qint64 second) {
        if (second == 2) { // Cal and Dan answered the hello
            see(QStringLiteral("Cal"), QStringLiteral("127.0.0.3"));
            see(QStringLiteral("Dan"), QStringLiteral("127.0.0.9"));
        }
    };
    start(range({"127.0.0.9", "127.0.0.2"}), 0);
    EXPECT_FALSE(entry(QStringLiteral("Ben"))->isAvailable()) << "everybody starts unavailable";
    // The ranges come first, so Dan is pinged although he answered. Ben is in a range and silent,
    // yet appears once. Eve is added for her silence, and Cal, who answered and is in no range, is
    // left out.
    EXPECT_EQ(run(), QStringLiteral("0: hello | 2: 127.0.0.9 127.0.0.2 127.0.0.4 | 4: end"));
}

TEST_F(ScannerTest, WithoutALocalAddressTheOwnEntryStandsAtLoopbackUntilOneIsFound) {
    side.localAddress.clear();
    start(std::nullopt);
    EXPECT_TRUE(TQNbadLocalIP());
    EXPECT_EQ(entry(QStringLiteral("Oli"))->TCPIPdest().ipAddr(), QStringLiteral("127.0.0.1"));

    side.localAddress = QStringLiteral("127.0.0.8");
    start(std::nullopt);
    EXPECT_FALSE(TQNbadLocalIP());
    EXPECT_EQ(entry(QStringLiteral("Oli"))->TCPIPdest().ipAddr(), QStringLiteral("127.0.0.8"));
}

TEST_F(ScannerTest, AbortDuringAWaitEndsAtOnceAndSparesOtherSends) {
    node->sendPing(QStringLiteral("127.0.0.20"), 0); // a send of no batch
    start(range({"127.0.0.5", "127.0.0.6"}));
    // A batch of 0 would mean every send to clearSendQueue(), so the scan needs another number
    // even when the clock gives 0.
    ASSERT_NE(scanner->batchID(), 0) << "the clock stands at tick 0";
    EXPECT_EQ(node->batchCount(scanner->batchID()), 2);
    const int savesBefore = writer->writes;

    timer->action(); // the first look at the batch
    scanner->abortScan();
    EXPECT_EQ(client.events, QStringList({"scanning", "finished"}));
    EXPECT_EQ(node->batchCount(scanner->batchID()), 0);
    // The ping of no batch is still queued, so the abort cleared the scan's own batch and not the
    // whole queue.
    EXPECT_EQ(node->batchCount(0), 1);
    EXPECT_EQ(timer->armed, -1);
    EXPECT_GT(writer->writes, savesBefore);
}

TEST_F(ScannerTest, TheClientMayDropTheScannerWhenToldItFinished) {
    client.onFinished = [&] { scanner.reset(); };
    start(range({"127.0.0.5"}), 0); // finishes in a firing
    // A weak pointer, so that the test itself does not keep the scanner alive.
    std::weak_ptr<TQnetworkScanner> made = scanner;
    run();
    EXPECT_TRUE(made.expired());

    // The callback runs before create() has returned, so its reset() meets an empty pointer and
    // the assignment comes afterwards.
    start(std::nullopt); // finishes inside its creation: create() still hands it over
    ASSERT_TRUE(scanner);
    EXPECT_TRUE(scanner->isFinished());
}

} // namespace
} // namespace pax

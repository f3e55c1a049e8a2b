/*
 * Checks when the messenger starts a network scan, which addresses the scan pings and what the
 * messenger logs about users. A test calls scanNetwork, drives the scan by firing the fake timer,
 * and reads the outcome from three places: the scanner the messenger holds, the client's recorded
 * calls and the text of the log. Calls and log accumulate over a test, so later checks count
 * occurrences or skip what was there before.
 */
#include "node/TQnetworkScanner.h"
#include "settings/VKnetworking.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/node/ScanFakes.h"

#include <QRegularExpression>

namespace pax {
namespace {

using testing::FakeScanTimer;

// Oli's messenger scanning with fake discovery, a timer fired by hand and the network settings
// in the data folder; Ben (127.0.0.2) and Cal (127.0.0.3) are known.
class MessengerScansTest : public testing::MessengerFixture {
protected:
    MessengerScansTest() {
        start();
        networking.emplace(dataFolder());
        // The factory hands out a new timer object on request, but they share one state, through
        // which the test sees whether a firing is due and triggers it.
        messenger->setScanSources(
            {&side, &*networking, [this] { return std::make_unique<FakeScanTimer>(timer); }});
    }
    // Members of this class are destroyed before those of the fixture, so the messenger, which was
    // given pointers to side and networking, is let go first.
    ~MessengerScansTest() override {
        messenger.reset();
        node->clearSendQueue(0);
    }

    void setRanges(bool active, const QString& ranges) {
        networking->set(QStringLiteral("IPscanningActive"), Variant(active));
        networking->set(QStringLiteral("IPscanningRangeList"), Variant(ranges));
    }
    // Fires the timer until the running scan has ended.
    void finishScan() {
        // A negative armed value means that no firing is due, which is how the end of a scan
        // shows. The bound of 100 keeps a scan that never ends from hanging the test.
        for (int firings = 0; timer->armed >= 0 && firings < 100; ++firings) {
            // Must come before the action, which may arm the timer again; clearing the value
            // afterwards would wipe that out and end the loop early.
            timer->armed = -1;
            timer->action();
        }
    }
    // The addresses the scans pinged, in order.
    QStringList pinged() const {
        // The pings are taken from the scanner's log lines, so the result covers all scans of the
        // test so far.
        static const QRegularExpression ping(
            QStringLiteral("TQnetworkScanner\\tscan ([0-9.]+)\\r"));
        QStringList addresses;
        for (auto match = ping.globalMatch(net.text()); match.hasNext();) {
            addresses.append(match.next().captured(1));
        }
        return addresses;
    }
    // Whether a line with the text and no source field was logged.
    bool loggedWithoutSource(const QString& text) const {
        // The time stamp ends in UTC and a tab. A source would stand between that tab and the
        // text, so finding them side by side proves that there is none.
        return net.text().contains(QStringLiteral("UTC\t") + text + u'\r');
    }
    qsizetype scansStarted() const { return client.calls.count(QStringLiteral("scan starting")); }

    std::shared_ptr<FakeScanTimer::State> timer = std::make_shared<FakeScanTimer::State>();
    testing::FakeScanSide side;
    std::optional<VKnetworking> networking; // once the data folder exists
};

// A request during a running scan is dropped, not queued: the scanner stays the same object and no
// second start is reported until someone asks again after the end.
TEST_F(MessengerScansTest, OneScanRunsAtATimeAndTheNextStartsAfterItsEnd) {
    messenger->scanNetwork();
    const auto running = messenger->scanner();
    ASSERT_TRUE(running);
    messenger->scanNetwork();
    EXPECT_EQ(messenger->scanner(), running);
    EXPECT_EQ(scansStarted(), 1);

    finishScan();
    EXPECT_FALSE(messenger->scanner());
    EXPECT_EQ(client.calls.count(QStringLiteral("scan finished")), 1);
    messenger->scanNetwork();
    EXPECT_TRUE(messenger->scanner());
    EXPECT_EQ(scansStarted(), 2);
}

// With Ben and Cal deleted there is nobody to ping, so the scan ends inside scanNetwork, without a
// timer firing. A scanner left behind here would block the second request.
TEST_F(MessengerScansTest, APassWithNothingToDoLeavesNoRunningScan) {
    node->doDeleteName(QStringLiteral("Ben"), now());
    node->doDeleteName(QStringLiteral("Cal"), now());
    messenger->scanNetwork();
    EXPECT_FALSE(messenger->scanner());
    EXPECT_EQ(client.calls, QStringList({"scan starting", "scan finished"}));
    messenger->scanNetwork();
    EXPECT_EQ(scansStarted(), 2);
}

TEST_F(MessengerScansTest, RangesAreScannedOnlyWhileActiveAndReadAtEveryRequest) {
    const QString ranges = QStringLiteral("127.0.0.5-6:23142:t=Lab");
    struct Case {
        bool active;
        QString ranges;
        QStringList pinged;
    } cases[] = {
        {false, ranges, {"127.0.0.2", "127.0.0.3"}},
        {true, QString(), {"127.0.0.2", "127.0.0.3"}},
        {true, ranges, {"127.0.0.5", "127.0.0.6", "127.0.0.2", "127.0.0.3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        setRanges(c.active, c.ranges);
        // Pings of the earlier cases are still in the log; only those after this position belong
        // to the present pass.
        const qsizetype before = pinged().size();
        messenger->scanNetwork();
        finishScan();
        EXPECT_EQ(pinged().mid(before), c.pinged);
    }
}

// Three range addresses and two known users make five pings in batches of at most two. The first
// batch takes .5 and .6, the two firings bring the total to four, and the fifth address is left
// for a third batch.
TEST_F(MessengerScansTest, TheScanSettingsShapeTheBatches) {
    setRanges(true, QStringLiteral("127.0.0.5-7:23142:t=Lab"));
    networking->set(QStringLiteral("IPscanningMaxConnections"), Variant(qint32(2)));
    networking->set(QStringLiteral("IPscanningTimeout"), Variant(qint32(0)));
    messenger->scanNetwork();
    EXPECT_EQ(pinged(), QStringList({"127.0.0.5", "127.0.0.6"}));
    timer->action(); // timeout 0: the batch is cut off at the first look
    timer->action();
    EXPECT_EQ(pinged().size(), 4);
}

TEST_F(MessengerScansTest, UserStatusAndTemplatesAreLoggedWithoutASourceAtTheirLevels) {
    // The name with a carriage return must come out as the visible text \x0d, since a raw one
    // would end the log line in the middle.
    struct Case {
        std::function<void(TQmessenger&)> call;
        qint32 level;
        QString line;
    } cases[] = {
        {[](TQmessenger& m) { m.destinationStatusChanged(QStringLiteral("Ben"), "1"); }, 5,
         QStringLiteral("Ben came on-line")},
        {[](TQmessenger& m) { m.destinationStatusChanged(QStringLiteral("Ben"), "2"); }, 5,
         QStringLiteral("Ben went off-line")},
        {[](TQmessenger& m) { m.destinationStatusChanged(QStringLiteral("B\rx"), "1"); }, 5,
         QStringLiteral("B\\x0dx came on-line")},
        {[](TQmessenger& m) { m.makeLogEntry(QStringLiteral("templateQueued"), "Cal", 4, false); },
         4, QStringLiteral("Message to Cal queued")},
        {[](TQmessenger& m) { m.makeLogEntry(QStringLiteral("templateSent"), "Cal", 3, true); }, 3,
         QStringLiteral("Message to Cal sent")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The quiet level has to be tried first: the log keeps its text, so a line written once
        // would spoil the check for absence.
        net.setLevel(c.level - 1);
        c.call(*messenger);
        EXPECT_FALSE(loggedWithoutSource(c.line)) << "below its level";
        net.setLevel(c.level);
        c.call(*messenger);
        EXPECT_TRUE(loggedWithoutSource(c.line)) << net.text().toStdString();
    }
}

} // namespace
} // namespace pax

/*
 * Checks a one-shot timer that calls starterGo on a receiver after a delay and can then be started
 * again. Some tests run the real event loop through waitUntilFired, while one drives the timer by
 * hand with ManualTimers to see how it was armed. CountingReceiver records the calls and can be
 * told to throw.
 */
#include "core/starter.h"
#include "tests/support/ManualTimers.h"
#include "tests/support/RecordingReportHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pax {
namespace {

class CountingReceiver : public starterClient {
public:
    void starterGo() override {
        // Counted before the throw, so a failing call is still seen.
        ++calls;
        if (failing) {
            throw std::out_of_range("restart failed");
        }
    }
    int calls = 0;
    bool failing = false;
};

// Runs the event loop until the starter has fired (it is no longer armed) or a generous limit.
void waitUntilFired(const starter& s) {
    const QDeadlineTimer limit(5000);
    // Reaching the limit is not reported here; the expectations after the call have to notice that
    // nothing fired.
    while (s.isArmed() && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

TEST(starter, FiresOnceAndCanBeStartedAgainWithAnotherReceiver) {
    auto first = std::make_shared<CountingReceiver>();
    auto second = std::make_shared<CountingReceiver>();
    starter s;
    s.start(5, first);
    EXPECT_TRUE(s.isArmed());
    waitUntilFired(s);
    EXPECT_EQ(first->calls, 1);
    EXPECT_FALSE(s.isArmed());

    // A second start may name another receiver; the first one's count must stay at 1.
    s.start(0, second);
    waitUntilFired(s);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
}

TEST(starter, RearmedBeforeFiringCallsOnlyTheLastReceiverOnce) {
    auto first = std::make_shared<CountingReceiver>();
    auto second = std::make_shared<CountingReceiver>();
    starter s;
    s.start(10000, first);
    // The new start replaces both delay and receiver. The wait gives up after 5000 ms, so a
    // leftover delay of 10000 ms would make the test fail.
    s.start(5, second);
    waitUntilFired(s);
    EXPECT_EQ(first->calls, 0);
    EXPECT_EQ(second->calls, 1);
}

TEST(starter, AHandFiredStarterRestartsItsCountWhenStartedAgain) {
    ManualTimers timers;
    starter s(timers.factory());
    auto receiver = std::make_shared<CountingReceiver>();
    s.start(10000, receiver);
    s.start(10000, receiver);
    auto& driver = timers.at(0);
    EXPECT_EQ(driver.armings, 2) << "a second start restarts the count";
    EXPECT_EQ(driver.periodMs, 10000);
    EXPECT_FALSE(driver.repeating);

    driver.fire();
    // The first firing disarmed the starter, so the second must not reach the receiver.
    driver.fire();
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_FALSE(s.isArmed());
}

TEST(starter, AReceiverThatIsGoneIsNotCalled) {
    starter s;
    auto receiver = std::make_shared<CountingReceiver>();
    s.start(0, receiver);
    // The only pointer the test holds is dropped before the event loop gets to run the timer. The
    // starter must still disarm, or the wait would last until its limit.
    receiver.reset();
    EXPECT_NO_FATAL_FAILURE(waitUntilFired(s));
    EXPECT_FALSE(s.isArmed());
}

TEST(starter, AFailingReceiverIsReportedAndDoesNotEscapeTheEventLoop) {
    // The starter is not told about this host; it only has to exist when the exception is
    // reported.
    RecordingReportHost host;
    auto receiver = std::make_shared<CountingReceiver>();
    receiver->failing = true;
    starter s;
    s.start(0, receiver);
    waitUntilFired(s);
    EXPECT_EQ(receiver->calls, 1);
    ASSERT_EQ(host.shownReports.size(), 1);
    // The std::out_of_range thrown by the receiver appears under its report name, with
    // starter.action as the place.
    EXPECT_TRUE(host.shownReports.front().startsWith("OutOfBoundsException in starter.action"));
}

} // namespace
} // namespace pax

#include "net/TQreceiveConn.h"
#include "net/TQsendSlots.h"
#include "tests/net/SocketFakes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace pax {
namespace {

// Sends named "address/n" that note when they start.
class Sends {
public:
    explicit Sends(TQsendSlots& slots) : m_slots(slots) {}

    void ask(const QString& address, int n) {
        const QString name = address + u'/' + QString::number(n);
        tickets[name] = m_slots.request(address, [this, name] { started.append(name); });
    }
    void end(const QString& name) { m_slots.release(tickets.at(name)); }

    QStringList started;
    std::map<QString, TQsendSlots::Ticket> tickets;

private:
    TQsendSlots& m_slots;
};

TEST(TQsendSlots, SendsBeyondTheCapsWaitInOrderAndStartAsSlotsAreReleased) {
    TQsendSlots slots(TQsendLimits{2, 3});
    Sends sends(slots);
    for (int n = 1; n <= 4; ++n) {
        sends.ask(QStringLiteral("a"), n);
    }
    sends.ask(QStringLiteral("b"), 1);
    sends.ask(QStringLiteral("c"), 1);
    // Two to "a" at most; "b" is not held up by the "a" sends waiting before it.
    EXPECT_EQ(sends.started, (QStringList{"a/1", "a/2", "b/1"}));
    EXPECT_EQ(slots.running(), 3);
    EXPECT_EQ(slots.waiting(), 3);

    sends.end(QStringLiteral("b/1")); // the total frees: the oldest that may start goes
    EXPECT_EQ(sends.started.last(), "c/1");
    sends.end(QStringLiteral("a/3")); // a waiting send gives its place up and never starts
    sends.end(QStringLiteral("a/1"));
    EXPECT_EQ(sends.started.last(), "a/4");
    EXPECT_FALSE(sends.started.contains("a/3"));
    sends.end(QStringLiteral("a/1")); // a second release changes nothing
    EXPECT_EQ(slots.running(), 3);
    EXPECT_EQ(slots.runningTo(QStringLiteral("a")), 2);

    for (const QString& name :
         {QStringLiteral("a/2"), QStringLiteral("a/4"), QStringLiteral("c/1")}) {
        sends.end(name);
    }
    EXPECT_EQ(slots.running(), 0);
    EXPECT_EQ(slots.waiting(), 0);
    EXPECT_EQ(sends.started.size(), 5);
}

TEST(TQsendSlots, AStartThatAsksOrReleasesSlotsItselfKeepsTheCountsAndTheOrder) {
    TQsendSlots slots(TQsendLimits{1, 2});
    QStringList started;
    const auto note = [&started](const char* name) {
        return [&started, name] { started.append(QString::fromLatin1(name)); };
    };
    TQsendSlots::Ticket second = 0;
    const TQsendSlots::Ticket first = slots.request(QStringLiteral("a"), [&] {
        started.append(QStringLiteral("first"));
        second = slots.request(QStringLiteral("a"), note("second")); // waits: "a" is full
    });
    EXPECT_EQ(started, QStringList{"first"});
    const TQsendSlots::Ticket third = slots.request(QStringLiteral("b"), [&] {
        started.append(QStringLiteral("third"));
        slots.release(first); // "second" may start, once this start has returned
    });
    EXPECT_EQ(started, (QStringList{"first", "third", "second"}));
    EXPECT_EQ(slots.running(), 2);
    slots.release(second);
    slots.release(third);
    EXPECT_EQ(slots.running(), 0);
    EXPECT_EQ(slots.waiting(), 0);

    slots.setLimits(TQsendLimits{0, 0}); // taken as one each
    EXPECT_EQ(slots.limits().maxPerAddress, 1);
    EXPECT_EQ(slots.limits().maxTotal, 1);
}

// All sends' deadlines share one timer: each passes once, in its order, unless set again,
// cleared or released first, and an action may end other sends on its way.
TEST(TQsendSlots, DeadlinesPassOnceInOrderUnlessSetAgainClearedOrReleased) {
    TQsendSlots slots;
    Sends sends(slots);
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        sends.ask(QString::fromLatin1(name), 1);
    }
    QStringList passed;
    const auto note = [&](const char* name) {
        return [&passed, name] { passed.append(QString::fromLatin1(name)); };
    };
    slots.setDeadline(sends.tickets.at("a/1"), 60, note("a"));
    slots.setDeadline(sends.tickets.at("b/1"), 20, note("b"));
    slots.setDeadline(sends.tickets.at("c/1"), 10, note("c"));
    slots.setDeadline(sends.tickets.at("c/1"), 40, note("c again")); // replaces the first
    slots.setDeadline(sends.tickets.at("d/1"), 30, note("d"));
    slots.clearDeadline(sends.tickets.at("d/1"));
    slots.setDeadline(sends.tickets.at("e/1"), 50, note("e"));
    slots.setDeadline(sends.tickets.at("b/1"), 20, [&] {
        passed.append(QStringLiteral("b"));
        sends.end(QStringLiteral("e/1")); // its deadline goes with its slot
    });
    ASSERT_TRUE(testing::eventually([&] { return passed.size() == 3; }));
    QTest::qWait(100);
    EXPECT_EQ(passed, (QStringList{"b", "c again", "a"}));
}

TEST(TQsendSlots, ConnectionsLeaveTheProcessRoomWithinItsLimitOfOpenFiles) {
    const struct {
        quint64 limit;
        qsizetype sends, waiting;
    } cases[] = {{1048576, 64, 64}, {1024, 64, 64}, {192, 32, 16}, {100, 4, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(TQsendLimits::within(c.limit).maxTotal, c.sends) << c.limit;
        EXPECT_EQ(TQreceiveOptions::within(c.limit).maxWaiting, c.waiting) << c.limit;
    }
}

} // namespace
} // namespace pax

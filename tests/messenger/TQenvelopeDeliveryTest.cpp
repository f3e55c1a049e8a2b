/*
 * Checks the delivery record of an outgoing message: how it is built, how each recipient's state
 * moves, what the logs and the report say, and that its written text reads back the same or is
 * refused. The states are 0 pending, 1 delivered, 2 aborted and 3 in progress, with -1 for a name
 * that has none. A name's log is held apart from its state, so one can exist without the other.
 * The last test needs no fixture and compares the splitting of a record's text with a regular
 * expression.
 */
#include "messenger/TQenvelopeDelivery.h"
#include "core/RegExStuff.h"
#include "core/dateUtilities.h"
#include "core/stringUtilities.h"
#include "messenger/TQdeliveryRecordParts.h"
#include "tests/messenger/EnvelopeTypes.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::messageWith;

class TQenvelopeDeliveryTest : public ::testing::Test {
protected:
    // The record dates its log lines by the same clock that now() reads, so the expected lines can
    // be written out in full.
    TQenvelopeDeliveryTest() { record.setClock(clock); }

    // The record of a message to the names, with states set in the order given.
    void setStates(std::initializer_list<std::pair<const char*, qint32>> states) {
        for (const auto& [name, state] : states) {
            record.setState(QString::fromUtf8(name), state);
        }
    }

    // A failed read does not stop the test here, so the caller's own checks still run on the
    // object returned. The message is cut to 200 characters because a record can be megabytes
    // long.
    TQenvelopeDelivery readBack(const QString& text) {
        TQenvelopeDelivery back;
        EXPECT_TRUE(back.unserialize(text)) << text.left(200).toStdString();
        return back;
    }

    QString now() const { return dateUtilities::dateToString(0, false, clock); }

    // Comes first among the members so that the types are registered and the icon table is empty
    // before record is built.
    testing::EnvelopeTypes types;
    FakeClock clock;
    TQenvelopeDelivery record;
};

TEST_F(TQenvelopeDeliveryTest, FromAMessage) {
    const TQmessage message = messageWith({{"id", "m1"}, {"date", 1000.0}, {"encsMac", "b"}});
    const list names = {QStringLiteral("Ann"), QStringLiteral("Ben")};
    const TQenvelopeDelivery queued(message, QStringLiteral("Hello"), names, names, 500);
    EXPECT_EQ(queued.who, "Ann, Ben");
    EXPECT_TRUE(queued.sentByMe);
    EXPECT_EQ(queued.folderID, 2);
    EXPECT_EQ(queued.status, "10");
    EXPECT_EQ(queued.enclosures, 0);
    // The message's date plus the last argument: 1000 + 500.
    EXPECT_EQ(queued.returnDate, 1500);
    EXPECT_EQ(queued.delay, 0);
    // Asked in lower case for a recipient given as "Ben": case does not matter when a name is
    // looked up.
    EXPECT_TRUE(queued.isMessagePending(QStringLiteral("ben")));
    EXPECT_EQ(queued.getUndeliveredListAsString(), "Ann, Ben");

    const TQmessage held =
        messageWith({{"id", "m2"}, {"date", 1000.0}, {"Mdelay", 3000.0}, {"priority", "High"}});
    const TQenvelopeDelivery delayed(held, QString(), names, names, 500);
    EXPECT_EQ(delayed.status, "13");
    EXPECT_EQ(delayed.date, 1000);
    EXPECT_EQ(delayed.delay, 3000);
    // With a delay the time for returning counts from the delay and not from the date: 3000 + 500.
    EXPECT_EQ(delayed.returnDate, 3500);
    EXPECT_EQ(delayed.enclosures, -1);
    EXPECT_EQ(delayed.flags, "High");
}

TEST_F(TQenvelopeDeliveryTest, FourRecipientsInEachState) {
    setStates({{"w", 1}, {"x", 0}, {"y", 2}, {"z", 3}});
    // The two calls differ: the list holds only the pending x, while the string names everyone not
    // delivered to, including the aborted y and the z in progress.
    const list undelivered = record.getUndeliveredList();
    ASSERT_EQ(undelivered.len(), 1);
    EXPECT_EQ(undelivered.get(0).toText(), "x");
    EXPECT_EQ(record.getUndeliveredListAsString(), "x, y, z");
    EXPECT_TRUE(record.isMessageNotDelvered());
    EXPECT_TRUE(record.isMessageInProgress());
    EXPECT_EQ(record.getDeliveryStatusAsString(),
              "Message delivered to: w\rDelivery pending to: x\rDelivery aborted to: y\r"
              "Message in progress to: z");

    // Only the delivered w is left alone. The others end as aborted and get a log line, even y,
    // which was aborted before.
    record.deliveryAbort(QStringLiteral("user cancelled"));
    EXPECT_EQ(record.stateOf(QStringLiteral("w")), 1);
    for (const char* name : {"x", "y", "z"}) {
        EXPECT_EQ(record.stateOf(QString::fromUtf8(name)), 2) << name;
        EXPECT_EQ(record.delivery.get(QString::fromUtf8(name)).toText(),
                  QStringLiteral("Delivery to %1 aborted on %2 (user cancelled)\r")
                      .arg(QString::fromUtf8(name), now()));
    }
    // With nothing but delivered and aborted recipients left, there is nothing more to wait for.
    EXPECT_FALSE(record.isMessageNotDelvered());
    EXPECT_FALSE(record.isMessageInProgress());
}

TEST_F(TQenvelopeDeliveryTest, FailuresAndProgress) {
    setStates({{"x", 0}, {"z", 3}, {"q", 3}});
    record.deliveryFailed(QStringLiteral("x"), QStringLiteral("refused"));
    // A failure leaves the recipient pending, so that delivery can be tried again; z below goes
    // from in progress back to pending in the same way.
    EXPECT_EQ(record.stateOf(QStringLiteral("x")), 0);
    EXPECT_EQ(record.delivery.get(QStringLiteral("x")).toText().count(u'\r'), 1);
    record.deliveryFailed(QStringLiteral("z"), QStringLiteral("gone"));
    EXPECT_EQ(record.stateOf(QStringLiteral("z")), 0);
    // A name without a state gets a log line but no state, so a failure does not make it a
    // recipient.
    record.deliveryFailed(QStringLiteral("nobody"), QStringLiteral("gone"));
    EXPECT_EQ(record.stateOf(QStringLiteral("nobody")), -1);
    EXPECT_TRUE(record.delivery.defined(QStringLiteral("nobody")));

    // By now q is the only one still in progress.
    record.clearInProgress();
    EXPECT_EQ(record.stateOf(QStringLiteral("q")), 0);
    // Unlike a failure, a delivery gives a state to a name that had none.
    record.deliveredTo(QStringLiteral("new"), QStringLiteral("Delivered to $1 on $2"));
    EXPECT_EQ(record.stateOf(QStringLiteral("new")), 1);
    // Clearing takes away the state and keeps the log.
    record.clearState(QStringLiteral("new"));
    EXPECT_EQ(record.stateOf(QStringLiteral("new")), -1);
    EXPECT_TRUE(record.delivery.defined(QStringLiteral("new")));
}

TEST_F(TQenvelopeDeliveryTest, EachLogLineIsLoggedAfterTheLinesBeforeIt) {
    record.deliveryFailed(QStringLiteral("x"), QStringLiteral("first"));
    record.deliveryFailed(QStringLiteral("x"), QStringLiteral("second"));
    const QString first = QStringLiteral("Delivery attempt to x failed on %1 (first)").arg(now());
    const QString second = QStringLiteral("Delivery attempt to x failed on %1 (second)").arg(now());
    // The record ends every line with a CR. What goes to the log for the second failure is the
    // whole text so far, escaped and without the last CR.
    EXPECT_EQ(record.delivery.get(QStringLiteral("x")).toText(), first + u'\r' + second + u'\r');
    EXPECT_TRUE(types.has(QStringLiteral("TQenvelopeDelivery"), first));
    EXPECT_TRUE(types.has(QStringLiteral("TQenvelopeDelivery"),
                          stringUtilities::escapeForLog(first + u'\r' + second)));
}

TEST_F(TQenvelopeDeliveryTest, TheReportGivesLogsThenNamesByState) {
    EXPECT_EQ(record.getDeliveryStatusAsString(), "");
    setStates({{"w", 1}});
    // States without any name are left out of the report, so there are no empty headings and no CR
    // at the end.
    EXPECT_EQ(record.getDeliveryStatusAsString(), "Message delivered to: w");
    setStates({{"x", 0}, {"v", 1}});
    // Gives x a log, which the report puts ahead of the lists of names.
    record.deliveryFailed(QStringLiteral("x"), QStringLiteral("busy"));
    EXPECT_EQ(record.getDeliveryStatusAsString(),
              QStringLiteral("Delivery attempt to x failed on %1 (busy)\r"
                             "Message delivered to: w; v\rDelivery pending to: x")
                  .arg(now()));
}

TEST_F(TQenvelopeDeliveryTest, RecordsReadBackWhole) {
    const TQmessage message = messageWith({{"id", "m1"},
                                           {"date", 1000.0},
                                           {"Micon", testing::sampleIconText()},
                                           {"priority", "High"}});
    const list names = {QStringLiteral("Ann"), QStringLiteral("Ben")};
    // The subject contains the record's own separator and TABs followed by digits, so a split at
    // the wrong place would show.
    TQenvelopeDelivery queued(message, QStringLiteral("Hi %|%9\t\t\t1\t1 there"), names, names,
                              86400);
    queued.setClock(clock);
    queued.deliveredTo(QStringLiteral("Ann"), QStringLiteral("Delivered to $1 on $2"));
    queued.folderAfterSend = 12;
    const QString written = queued.serialize();
    // The icon text ends the envelope part, and the return date follows the separator: 1000 +
    // 86400 = 87400.
    EXPECT_TRUE(written.contains(testing::sampleIconText() + QStringLiteral("%|%87400\t")));
    // The last two fields are folderAfterSend and delay.
    EXPECT_TRUE(written.endsWith(QStringLiteral("\t12\t0")));

    const TQenvelopeDelivery back = readBack(written);
    EXPECT_EQ(back.subject, queued.subject);
    EXPECT_EQ(back.iconIndex, queued.iconIndex);
    EXPECT_EQ(back.returnDate, 87400);
    EXPECT_EQ(back.folderAfterSend, 12);
    EXPECT_EQ(back.delay, 0);
    EXPECT_EQ(back.stateOf(QStringLiteral("Ben")), 0);
    // The copy was given no clock: the dates in its report come from the stored log lines.
    EXPECT_EQ(back.getDeliveryStatusAsString(), queued.getDeliveryStatusAsString());
    EXPECT_EQ(back.serialize(), written);
}

TEST_F(TQenvelopeDeliveryTest, ARefusalTextCannotSplitTheRecord) {
    setStates({{"x", 3}, {"y", 0}});
    // TAB, CR and LF each become one space, so the CR LF pair leaves two. Kept as they are, the
    // TABs and digits could pass for the record's closing fields.
    record.deliveryFailed(QStringLiteral("x"), QStringLiteral("no\t1\t2\r\nsuch\rthing\n"));
    EXPECT_EQ(
        record.delivery.get(QStringLiteral("x")).toText(),
        QStringLiteral("Delivery attempt to x failed on %1 (no 1 2  such thing )\r").arg(now()));
    const TQenvelopeDelivery back = readBack(record.serialize());
    EXPECT_EQ(back.stateOf(QStringLiteral("y")), 0);
    EXPECT_EQ(back.serialize(), record.serialize());
}

TEST_F(TQenvelopeDeliveryTest, ALogOfMegabytesReadsBack) {
    setStates({{"x", 0}});
    // Set directly and not through a failure, to get a log of 4 << 20 = 4194304 characters plus
    // its CR.
    record.delivery.set(QStringLiteral("x"), QString(4 << 20, u'L') + u'\r');
    const TQenvelopeDelivery back = readBack(record.serialize());
    EXPECT_EQ(back.delivery.get(QStringLiteral("x")).toText().size(), (4 << 20) + 1);
}

TEST_F(TQenvelopeDeliveryTest, TextsThatDoNotSplitAreRefused) {
    record.id = QStringLiteral("kept");
    const QString envelope =
        TQenvelope(QStringLiteral("e"), QString(), 1, QString(), 2, true).serialize();
    // The text starting with "sid" does have the separator and all five fields after it; it is the
    // envelope part that cannot be read.
    for (const QString& text : {
             QString(),
             envelope + QStringLiteral("1\t\t\t0\t0"),   // no separator
             envelope + QStringLiteral("%|%1\t\t\t0\t"), // no delay digit
             envelope + QStringLiteral("%|%1\t\t\t\t0"), // no folder digit
             envelope + QStringLiteral("%|%1\t\t0\t0"),  // a field short
             QStringLiteral("sid\r\n%|%1\t\t\t0\t0"),    // envelope cut short
             envelope + QStringLiteral("\t\t%|%\t0\t0"), // separator after the TABs
         }) {
        TQenvelopeDelivery reader;
        EXPECT_FALSE(reader.unserialize(text)) << text.toStdString();
        // A refused text must leave a record that is already filled as it was, which the id shows
        // after the loop.
        EXPECT_FALSE(record.unserialize(text));
    }
    EXPECT_EQ(record.id, "kept");
}

// The one-pass split agrees with the search the record's pattern describes.
TEST(TQdeliveryRecordParts, SplitsAsTheGreedySearch) {
    // Each greedy group takes as much as it can, so the last separator that still has valid fields
    // after it counts, and surplus TABs end up in the return date. Text after the last digits is
    // ignored, as this is a search and not a full match.
    const QString pattern = QStringLiteral("(.*)%\\|%(.*)\\t(.*)\\t(.*)\\t([0-9]+)\\t([0-9]+)");
    // In the second text the envelope is everything before the second separator, the fields are 2,
    // S, D, 3 and 45, and " tail" is dropped. In the fourth the return date is "b", "c" and "d"
    // with their TABs, followed by e, f, 1 and 2.
    for (const QString& text : {
             QStringLiteral("env%|%1\t\t\t0\t0"),
             QStringLiteral("e%|%1\t\t\t0\t0%|%2\tS\tD\t3\t45 tail"),
             QStringLiteral("e%|%%|%\ta\tb\t12\t34\t56\t78"),
             QStringLiteral("a%|%b\tc\td\te\tf\t1\t2"),
             QStringLiteral("a%|%\t\t\t1\t2\t\t3"),
             QStringLiteral("%|%|%\t\t\t1\t1"),
             QStringLiteral("x%|%1\t\t\t1\t\t2\t3x"),
             QStringLiteral("x%|%1\t\t\t\u0661\t1"), // an Arabic-Indic one is no [0-9]
             QStringLiteral("x%|%\r\n\t\r\n\t\n\t9\t9\r\n"),
             QStringLiteral("%|%\t\t\t1\t"),
         }) {
        const auto match = RegExStuff::REsearch(text, pattern);
        const auto parts = TQdeliveryRecordParts::split(text);
        ASSERT_EQ(parts.has_value(), match.has_value()) << text.toStdString();
        // The assertion before this has shown that both agree, so here neither found a match and
        // there is nothing to compare.
        if (!parts) {
            continue;
        }
        // Listed in the order of the pattern's groups. Group 0 is the whole match, hence the index
        // group - 1 below.
        const QStringView got[] = {parts->envelope, parts->returnDate,      parts->state,
                                   parts->delivery, parts->folderAfterSend, parts->delay};
        for (int group = 1; group <= 6; ++group) {
            EXPECT_EQ(got[group - 1].toString(), match->group(group).text)
                << text.toStdString() << " group " << group;
        }
    }
}

} // namespace
} // namespace pax

/*
 * Pins down the envelope, the summary record made from a message: how its subject and fields are
 * picked, how flags gather in one text, and the line-based form it is stored in. The storage tests
 * compare serialized text exactly, read it back through the fixture's read() and serialize again,
 * so a change on either side shows. Icon pictures live outside the envelope in the list returned
 * by TQMpictureList(), and the envelope keeps an index into it, so index checks depend on what the
 * same test has already decoded.
 */
#include "messenger/TQenvelope.h"
#include "core/aHash.h"
#include "messenger/TQenvelopeStuff.h"
#include "messenger/attachmentsCatalogTable.h"
#include "tests/messenger/EnvelopeTypes.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::messageWith;

// A leading "Subject:" in either letter case is dropped with the spaces after it, and the text up
// to the first carriage return becomes the subject. If that line is empty, or no carriage return
// follows, the remaining text itself is taken, cut to 127 characters. So 300 letters give 127,
// while 200 letters ended by a carriage return come back whole.
TEST(TQenvelopeStuff, SubjectRules) {
    const QString longText(300, u'a');
    // Longer than 127, so a cut wrongly applied to a line that ends in a carriage return would
    // show.
    const QString longLine(200, u'b');
    const struct {
        QString text;
        QString subject;
    } cases[] = {
        {QStringLiteral("Subject:   Hello\rmore text"), QStringLiteral("Hello")},
        {QStringLiteral("subject:Hello"), QStringLiteral("Hello")},
        {QStringLiteral("Subject:"), QString()},
        {QStringLiteral("Subject:\tTabbed"), QStringLiteral("\tTabbed")}, // spaces only
        {QStringLiteral("Subject: \rBody"), QStringLiteral("\rBody")},    // empty first line
        {longText, longText.left(127)},
        {u'\r' + longText, (u'\r' + longText).left(127)},
        {longLine + QStringLiteral("\rsecond"), longLine},
        {QStringLiteral("  two spaces"), QStringLiteral("  two spaces")},
        {QStringLiteral("Re Subject: no prefix"), QStringLiteral("Re Subject: no prefix")},
    };
    for (const auto& c : cases) {
        const TQmessage message = messageWith({{"text", c.text}});
        EXPECT_EQ(TQenvelopeStuff::envelopeGetSubject(message), c.subject) << c.text.toStdString();
    }
    EXPECT_EQ(TQenvelopeStuff::envelopeGetSubject(TQmessage()), QString());
}

class TQenvelopeTest : public ::testing::Test {
protected:
    // Checks with EXPECT_TRUE because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value. After a failed read the caller still gets the envelope and its own checks
    // run.
    TQenvelope read(const QString& record) {
        TQenvelope envelope;
        EXPECT_TRUE(envelope.unserialize(record)) << record.toStdString();
        return envelope;
    }

    testing::EnvelopeTypes types;
};

TEST_F(TQenvelopeTest, WithoutAnIconTheRecordIsNineLines) {
    // The id holds a backslash and the subject a line break, the two things that could upset a
    // format made of lines. The backslash is written doubled and the CR LF pair as a backslash and
    // an n, which keeps the subject on one line.
    TQenvelope envelope(QStringLiteral("id\\7"), QStringLiteral("Ann"), 1700000000,
                        QStringLiteral("Hi\r\nthere"), 1, false);
    envelope.setFlag(QStringLiteral("t"));
    // A line is a type letter and a value: s for text, f for a floating number, i for an integer,
    // b for a boolean. The order is id, date, folder, subject, who, status, sent by me, enclosure
    // count, flags.
    EXPECT_EQ(envelope.serialize(),
              QStringLiteral("sid\\\\7\r\nf1700000000\r\ni1\r\nsHi\\nthere\r\n"
                             "sAnn\r\ns0\r\nbf\r\ni-1\r\nst\r\n"));
    const TQenvelope back = read(envelope.serialize());
    EXPECT_EQ(back.id, envelope.id);
    EXPECT_EQ(back.subject, envelope.subject);
    EXPECT_EQ(back.status, "0");
    EXPECT_EQ(back.enclosures, -1);
    EXPECT_EQ(back.iconIndex, -1);
    EXPECT_EQ(back.serialize(), envelope.serialize());
}

TEST_F(TQenvelopeTest, AnIconFollowsTheNinthLineWithoutLineEnd) {
    const QString icon = testing::sampleIconText();
    const TQmessage message =
        messageWith({{"id", "m1"}, {"orig", "Ann"}, {"date", 1700000000.0}, {"Micon", icon}});
    const TQenvelope envelope(message, QStringLiteral("s"), 1, false);
    ASSERT_GE(envelope.iconIndex, 0);
    const QString record = envelope.serialize();
    EXPECT_TRUE(record.endsWith(QStringLiteral("\r\n") + icon));
    // Nine line ends separate ten parts, since the icon text is the last part and has none after
    // it.
    EXPECT_EQ(record.count(QStringLiteral("\r\n")), 9);

    const TQenvelope back = read(record);
    // The same icon text finds the picture already listed, so its index is used again.
    EXPECT_EQ(back.iconIndex, envelope.iconIndex);
    EXPECT_EQ(back.serialize(), record);
    // The same pixels spelt in lower case are another text with a picture of its own, written
    // back in the codec's spelling.
    const TQenvelope lowerCase = read(record.chopped(icon.size()) + icon.toLower());
    EXPECT_EQ(lowerCase.iconIndex, envelope.iconIndex + 1);
    // The two envelopes hold different icon indexes yet write the same record, because the record
    // carries the encoded picture and not its index.
    EXPECT_EQ(lowerCase.serialize(), record);
    EXPECT_EQ(TQmessengerStuff::TQMpictureList().size(), 2);
}

TEST_F(TQenvelopeTest, ABooleanNinthLineReadsAsFlags) {
    // Stops before the flags so that each check can add its own ninth line: true becomes the flag
    // t, false becomes no flags, and text is taken as it stands.
    const QString eightLines =
        QStringLiteral("sid\r\nf1\r\ni1\r\nss\r\nsAnn\r\ns0\r\nbt\r\ni-1\r\n");
    EXPECT_EQ(read(eightLines + QStringLiteral("bt\r\n")).flags, "t");
    EXPECT_EQ(read(eightLines + QStringLiteral("bf\r\n")).flags, "");
    EXPECT_EQ(read(eightLines + QStringLiteral("sHigh\r\n")).flags, "High");
}

TEST_F(TQenvelopeTest, ARecordWithoutNineDecodableLinesIsRefusedWhole) {
    // Starts with an id and folder unlike those in the damaged records. A reader that assigned
    // fields as it went would leave "id" and 1 behind instead of "kept" and 2.
    TQenvelope envelope(QStringLiteral("kept"), QString(), 5, QString(), 2, true);
    const QString eightLines =
        QStringLiteral("sid\r\nf1\r\ni1\r\nss\r\nsAnn\r\ns0\r\nbt\r\ni-1\r\n");
    for (const QString& damaged :
         {QString(), eightLines, eightLines + QStringLiteral("st"),
          eightLines + QStringLiteral("\r\n"), eightLines + QStringLiteral("xbad\r\n"),
          eightLines + QStringLiteral("onoSuchType.x\r\n")}) {
        EXPECT_FALSE(envelope.unserialize(damaged)) << damaged.toStdString();
    }
    EXPECT_EQ(envelope.id, "kept");
    EXPECT_EQ(envelope.folderID, 2);
}

// A catalog whose table holds the given number of keys.
class CountedCatalog : public Serializable, public attachmentsCatalogTable {
public:
    // Keys run from "0" to keys - 1, so an argument of 12 gives the enclosure count of 12 expected
    // from the sent message below.
    explicit CountedCatalog(int keys) {
        for (int i = 0; i < keys; ++i) {
            m_table.set(QString::number(i), i);
        }
    }
    QString serialize() const override { return QString(); }
    bool unserialize(const QString&) override { return true; }
    QString type() const override { return QStringLiteral("attachmentsCatalog"); }
    const hash& catalogTable() const override { return m_table; }

private:
    aHash m_table;
};

TEST_F(TQenvelopeTest, FieldsFromAMessage) {
    TQmessage message = messageWith({{"id", "m1"},
                                     {"orig", "Ann"},
                                     {"to", "Ben;Cy"},
                                     {"date", 1700000000.0},
                                     {"priority", "High"}});
    // With the last argument false the other party comes from orig, and the priority text becomes
    // the flags.
    TQenvelope received(message, QStringLiteral("< Control Message >"), 1, false);
    EXPECT_EQ(received.who, "Ann");
    EXPECT_EQ(received.date, 1700000000.0);
    EXPECT_EQ(received.status, "0");
    EXPECT_EQ(received.flags, "High");
    EXPECT_EQ(received.enclosures, -1);
    EXPECT_EQ(received.iconIndex, -1);
    EXPECT_TRUE(received.isInternalMessage());
    EXPECT_TRUE(TQmessengerStuff::TQMpictureList().isEmpty());

    message.set(QStringLiteral("Mdelay"), 1700009999.0);
    message.set(QStringLiteral("encs"), QStringLiteral("bundle"));
    message.set(QStringLiteral("encsCat"), std::make_shared<CountedCatalog>(12));
    // With the last argument true the other party comes from to, and the Mdelay time set above
    // takes the place of date.
    const TQenvelope sent(message, QStringLiteral("Hello"), 2, true);
    EXPECT_EQ(sent.who, "Ben;Cy");
    EXPECT_EQ(sent.date, 1700009999.0);
    EXPECT_EQ(sent.enclosures, 12);
    EXPECT_FALSE(sent.isInternalMessage());
}

TEST_F(TQenvelopeTest, FlagsAreAddedOnce) {
    TQenvelope envelope;
    EXPECT_FALSE(envelope.hasFlag(QStringLiteral("t")));
    envelope.setFlag(QStringLiteral("t"));
    // Flags are compared without regard to case, so T counts as present once t is there and the
    // text does not grow.
    envelope.setFlag(QStringLiteral("T"));
    envelope.setFlag(QStringLiteral("t"));
    EXPECT_EQ(envelope.flags, "t");
    envelope.setFlag(QStringLiteral("High"));
    EXPECT_EQ(envelope.flags, "tHigh");
    EXPECT_TRUE(envelope.hasFlag(QStringLiteral("high")));
}

} // namespace
} // namespace pax

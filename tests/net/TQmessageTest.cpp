/*
 * Fixes the text forms of TQmessage, in which each pair is a key line and a value line and a
 * single dot closes the message. buildEncodedMessage gives the wire form, serialize the stored
 * form that unserialize reads back. Ordinary values start with a type letter, such as s for text
 * or i for a number, while header keys like type and date go without. The fixture starts the
 * messaging layer and gives the node a temporary attachments folder, where bundles are files named
 * by digits.
 */
#include "net/TQmessage.h"
#include "core/SerializableStuff.h"
#include "core/listUtilities.h"
#include "net/TQserializableFactory.h"
#include "tests/net/FakeNode.h"
#include "tests/net/NetLogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

constexpr double kDate = 1700000000;

// The last item gets its line end too, so an expected message finishes with a dot and CR LF.
QByteArray lines(std::initializer_list<const char*> items) {
    QByteArray joined;
    for (const char* item : items) {
        joined += item;
        joined += "\r\n";
    }
    return joined;
}

// Fits only messages without a bundle, which are a single text item. The check for an empty list
// keeps a failed expectation from turning into a crash at front().
QByteArray wireText(TQmessage& message) {
    const TQencodedMessage& items = message.buildEncodedMessage(QStringLiteral("any"), false);
    EXPECT_EQ(items.size(), 1);
    return items.isEmpty() ? QByteArray() : items.front().text;
}

// ASSERT_TRUE needs a void function and leaves only this one: the test is marked as failed, but
// the caller goes on. The file is written out and closed when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A catalog keeps its one line of text as it is.
class OneLineCatalog : public Serializable {
public:
    QString serialize() const override { return m_text; }
    bool unserialize(const QString& text) override {
        m_text = text;
        return true;
    }
    QString type() const override { return QStringLiteral("attachmentsCatalog"); }

private:
    QString m_text;
};

class TQmessageTest : public ::testing::Test {
protected:
    TQmessageTest() { node.attachments = folder.path(); }

    // Declared first and so destroyed last: the module values and the type registry are reset only
    // after the node and the folder are gone.
    testing::NetLogCapture net;
    QTemporaryDir folder;
    testing::FakeNode node;
};

TEST_F(TQmessageTest, PingHeaderIsThirteenLinesInProtocolOrder) {
    TQmessage ping(QStringLiteral("ping"), node, QString(), kDate);
    // Six pairs make twelve lines and the dot is the thirteenth; plat keeps its place although its
    // value line is empty.
    EXPECT_EQ(wireText(ping), lines({"plat", "", "vers", "2.1", "fromFlags", "s", "from", "Ann",
                                     "type", "ping", "date", "1700000000", "."}));
}

TEST_F(TQmessageTest, DestinationsFollowTheDateAndLaterKeysKeepTheirFirstPlace) {
    TQmessage message(QStringLiteral("msg"), node, QStringLiteral("Bob;Cy"), kDate);
    message.set(QStringLiteral("id"), QStringLiteral("m1"));
    message.set(QStringLiteral("n"), qint32(7));
    // Changes the value where type already stands, and the line keeps its first spelling.
    message.set(QStringLiteral("TYPE"), QStringLiteral("msg2")); // same key, other spelling
    // Deleting gives up the place, so the id set next is written after n and not before it.
    message.deleteKey(QStringLiteral("id"));
    message.set(QStringLiteral("id"), QStringLiteral("m2"));
    EXPECT_EQ(wireText(message),
              lines({"plat", "", "vers", "2.1", "fromFlags", "s", "from", "Ann", "type", "msg2",
                     "date", "1700000000", "to", "sBob;Cy", "n", "i7", "id", "sm2", "."}));
}

TEST_F(TQmessageTest, ValuesWithoutATypedFormAreLeftOutAndDatesAreWholeSeconds) {
    // The fraction is dropped on writing: 1700000000.4 goes out as 1700000000.
    TQmessage message(QStringLiteral("msg"), node, QString(), kDate + 0.4);
    message.set(QStringLiteral("nothing"), Variant());
    message.set(QStringLiteral("plain"), std::make_shared<fileRef>(QStringLiteral("/x")));
    // A backslash is doubled and the line break becomes a backslash and an n, because a real break
    // would split the value into two lines and shift all later pairs.
    message.set(QStringLiteral("note"), QStringLiteral("a\\b\r\nc"));
    EXPECT_EQ(wireText(message),
              lines({"plat", "", "vers", "2.1", "fromFlags", "s", "from", "Ann", "type", "msg",
                     "date", "1700000000", "note", "sa\\\\b\\nc", "."}));
}

TEST_F(TQmessageTest, KeysAReceiverCouldNotReadBackAreLeftOutAndLogged) {
    TQmessage message(QStringLiteral("msg"), node, QString(), kDate);
    // An empty key, a dotted one and three with control characters. A dot is refused because a key
    // such as encs.6 announces a bundle and its length; a line break would start a new line in the
    // middle of the key.
    for (const QString& key : {QString(), QStringLiteral("a.5"), QStringLiteral("line\r\nbreak"),
                               QStringLiteral("tab\there"), QStringLiteral("del\x7f")}) {
        message.set(key, QStringLiteral("x"));
    }
    message.set(QStringLiteral("kept"), QStringLiteral("y"));
    const QByteArray expected = lines({"plat", "", "vers", "2.1", "fromFlags", "s", "from", "Ann",
                                       "type", "msg", "date", "1700000000", "kept", "sy", "."});
    EXPECT_EQ(wireText(message), expected);
    EXPECT_EQ(message.serialize().toUtf8(), expected);
    EXPECT_TRUE(net.has("TQmessage", "pair left out, its key cannot be written: \"a.5\""));
    EXPECT_EQ(net.text().count("pair left out"), 10) << "five keys, in both forms";
}

TEST_F(TQmessageTest, DecodedPairsKeepTheirArrivalOrderAndTheirDigits) {
    const QString stored =
        QString::fromUtf8(lines({"plat",  "",     "vers", "2.1",  "fromFlags",  "",       "from",
                                 "Bob",   "type", "msg",  "date", "1699999999", "to",     "sAnn",
                                 "count", "i3",   "flag", "bt",   "colour",     "c1.2.3", "."}));
    TQmessage message;
    EXPECT_TRUE(message.unserialize(stored));
    // Header values come without a type letter, so the date stays text and its digits are written
    // back unchanged, while i3 becomes a number.
    EXPECT_EQ(message.get("date"), Variant("1699999999"));
    EXPECT_EQ(message.get("count"), Variant(qint32(3)));
    EXPECT_EQ(message.getTo(), "Ann");
    EXPECT_EQ(message.serialize(), stored);
    // The name the message is registered under for storing, independent of the value of its type
    // key.
    EXPECT_EQ(message.type(), "TQme");
}

TEST_F(TQmessageTest, StoredFormReadingStopsAtTheEndLineAndDropsWhatIsCutShort) {
    struct Case {
        const char* text;
        QStringList keys;
    };
    // The first text goes on after its dot, and b is ignored. The second lacks the line end after
    // its last value and the third lacks the value, so b is dropped in both.
    const Case cases[] = {
        {"a\r\nsx\r\n.\r\nb\r\nsy\r\n", {"a"}},
        {"a\r\nsx\r\nb\r\nsy", {"a"}},
        {"a\r\nsx\r\nb", {"a"}},
        {"a\r\nqbad\r\nb\r\n\r\nc\r\nsz\r\n", {"c"}}, // unknown tag, empty line: dropped
        {"", {}},
    };
    for (const Case& c : cases) {
        TQmessage message;
        // Cut or partly unreadable text still returns true, so the result does not tell that
        // everything was read.
        EXPECT_TRUE(message.unserialize(QString::fromUtf8(c.text)));
        EXPECT_EQ(message.order(), c.keys) << c.text;
    }
}

TEST_F(TQmessageTest, AnEncodingWithABundleHasThreeItemsAndTheStoredFormHasItsPath) {
    const QString bundlePath = QDir(folder.path()).filePath("123");
    writeFile(bundlePath, "BUNDLE");
    TQmessage message(QStringLiteral("msg"), node, QString(), kDate);
    message.set(QStringLiteral("id"), QStringLiteral("m"));
    message.set(QStringLiteral("encs"), std::make_shared<fileRef>(bundlePath));
    message.set(QStringLiteral("text"), QStringLiteral("hi"));

    // The bundle splits the text: the first item ends with its key and length, the file follows,
    // and the third item carries on with the remaining pairs.
    const TQencodedMessage& items = message.buildEncodedMessage(QStringLiteral("any"), false);
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0].text.endsWith("id\r\nsm\r\nencs.6\r\n"));
    ASSERT_TRUE(items[1].isFile());
    EXPECT_EQ(items[1].file->path(), bundlePath);
    EXPECT_EQ(items[2].text, lines({"text", "shi", "."}));
    // The 6 is the length of BUNDLE: the file's bytes count towards the size although they are in
    // no text item.
    EXPECT_EQ(message.encodedMessageSize(), items[0].text.size() + 6 + items[2].text.size());
    EXPECT_TRUE(message.hasAttachments());

    // Storing writes the path, without a type letter, where the wire form has the length and the
    // bytes.
    EXPECT_TRUE(message.serialize().endsWith("encs\r\n" + bundlePath + "\r\ntext\r\nshi\r\n.\r\n"));
}

TEST_F(TQmessageTest, AStoredBundlePathMapsByItsDigitsIntoTheAttachmentsFolder) {
    TQmessage message(folder.path());
    // Only the digits 123 count; the folders in the stored path are ignored, so the result lies
    // directly in the message's own attachments folder.
    message.decodeAndSet(QStringLiteral("encs"), QStringLiteral("/elsewhere/../etc/123"));
    message.decodeAndSet(QStringLiteral("encsMac"), QStringLiteral("/tmp/no-digits"));
    EXPECT_EQ(message.get("encs").objectAs<fileRef>()->path(), QDir(folder.path()).filePath("123"));
    // Without digits there is no bundle name to use, and the path ends in the fixed name __x
    // instead.
    EXPECT_TRUE(message.get("encsMac").objectAs<fileRef>()->path().endsWith("/__x"));
    EXPECT_TRUE(message.hasAttachments());

    // Pairs that arrive from a peer may not name a bundle by path: both keys are dropped, whatever
    // their spelling, though decodeAndSet accepts them from storage.
    TQmessage fromPeer(folder.path());
    fromPeer.decodeAndSetReceived(QStringLiteral("encsMac"), QStringLiteral("/data/77"));
    fromPeer.decodeAndSetReceived(QStringLiteral("ENCS"), QStringLiteral("/data/78"));
    fromPeer.decodeAndSetReceived(QStringLiteral("from"), QStringLiteral("Bob"));
    EXPECT_EQ(fromPeer.order(), QStringList{"from"});
}

TEST_F(TQmessageTest, CatalogsAreReadThroughTheirRegisteredType) {
    TQmessage message;
    // With no creator registered the text cannot become an object, and the key is left undefined
    // instead of holding plain text.
    message.decodeAndSet(QStringLiteral("encsCat"), QStringLiteral("a.1:b.2"));
    EXPECT_FALSE(message.defined("encsCat")) << "no catalog type is plugged in yet";

    net.factory->setCreator(QStringLiteral("attachmentsCatalog"),
                            [] { return std::make_shared<OneLineCatalog>(); });
    message.decodeAndSet(QStringLiteral("encsCat"), QStringLiteral("a.1:b\\2"));
    ASSERT_TRUE(message.defined("encsCat"));
    EXPECT_EQ(message.serialize(), QString::fromUtf8(lines({"encsCat", "a.1:b\\2", "."})))
        << "a catalog is written as its own text, unescaped";
}

TEST_F(TQmessageTest, DeletingAttachmentsRemovesTheBundleAndItsUnpackedFolder) {
    const QDir dir(folder.path());
    writeFile(dir.filePath("55"), "bundle");
    // The unpacked folder has the bundle's name with an f added. The nested folder makes sure that
    // a tree is removed and not just an empty folder.
    ASSERT_TRUE(dir.mkpath("55f/sub"));
    writeFile(dir.filePath("55f/a.txt"), "a");
    writeFile(dir.filePath("56"), "other bundle");

    TQmessage message(folder.path());
    message.decodeAndSet(QStringLiteral("encs"), QStringLiteral("/old/place/55"));
    message.deleteAttachments();
    EXPECT_FALSE(dir.exists("55"));
    EXPECT_FALSE(dir.exists("55f"));
    // A neighbour with another number must stay: only the names built from 55 are deleted.
    EXPECT_TRUE(dir.exists("56"));
}

TEST_F(TQmessageTest, TheFactoryMakesMessagesThatReadBackPairForPair) {
    // The node is a member of the fixture, so this pointer gets a deleter that does nothing; the
    // default one would delete an object that was never made with new.
    const std::shared_ptr<const TQnodeServices> shared(&node, [](auto*) {});
    net.factory->setNode(shared);
    EXPECT_EQ(net.factory->serializableFactoryNew(QStringLiteral("TQdest")), nullptr);
    EXPECT_EQ(net.factory->serializableFactoryNew(QStringLiteral("nonsense")), nullptr);

    auto original = std::make_shared<TQmessage>(QStringLiteral("msg"), node, "Bob", kDate);
    original->set(QStringLiteral("text"), QStringLiteral("line one\r\nline two"));
    // The bare 9 is mapped to file 9 in the attachments folder. The file need not exist for the
    // message to be stored and read back.
    original->decodeAndSet(QStringLiteral("encs"), QStringLiteral("9"));
    const QString typed = SerializableStuff::serializeToString(original);

    Variant read;
    ASSERT_GT(SerializableStuff::readTypedLine(typed, read), 0);
    const auto copy = read.objectAs<TQmessage>();
    // Null if the registry made another type or nothing at all, so the test stops here before
    // following it.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->order(), original->order());
    EXPECT_EQ(copy->serialize(), original->serialize());
    EXPECT_EQ(copy->get("encs").objectAs<fileRef>()->path(), QDir(folder.path()).filePath("9"));
}

TEST_F(TQmessageTest, ClearingForgetsTheOrderSoNoKeyIsWrittenTwice) {
    TQmessage message(QStringLiteral("bye"), node, QString(), kDate);
    // Drops the header pairs as well. If the old order survived, setting type again could write
    // that key twice or bring back keys without values.
    message.clear();
    message.set(QStringLiteral("type"), QStringLiteral("bye"));
    EXPECT_EQ(wireText(message), lines({"type", "bye", "."}));
}

TEST_F(TQmessageTest, DestinationNamesSplitIntoToCcAndBcc) {
    TQmessage message;
    message.set(QStringLiteral("to"), QStringLiteral("a;b;c;d"));
    // Matches b in the to list although the case differs. From a;b;c;d the cc name b and the bcc
    // name d are taken out, which leaves a;c.
    message.set(QStringLiteral("ccDestNames"), QStringLiteral("B"));
    message.set(QStringLiteral("bccDestNames"), QStringLiteral("d"));
    QString to, cc, bcc;
    message.fillDestNameStrings(to, cc, bcc);
    EXPECT_EQ(to, "a;c");
    // This form gives the cc name as b, whereas getToCCDestNames below gives it as B, the way
    // ccDestNames spells it.
    EXPECT_EQ(cc, "b");
    EXPECT_EQ(bcc, "d");

    // ccList starts with an entry to show that the call replaces the content and does not append
    // to it.
    list toList, ccList{QStringLiteral("kept")};
    message.getToCCDestNames(toList, ccList);
    EXPECT_EQ(listUtilities::joinList(toList, ";"), "a;c");
    EXPECT_EQ(listUtilities::joinList(ccList, ";"), "B");

    // A message without a to key gives an empty list, not a list with one empty name.
    TQmessage noTo;
    list none, ccNone;
    noTo.getToCCDestNames(none, ccNone);
    EXPECT_EQ(none.len(), 0);
}

} // namespace
} // namespace pax

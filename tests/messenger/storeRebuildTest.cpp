/*
 * Lays out envelope and message files in a temporary data folder, runs the rebuild over them and
 * compares what is left on disk byte by byte. A pair is two files of the same name, one under
 * envelopes and one under messages; messages that lose their partner move to Rebuilt Items. The
 * last test goes through TQmessenger::create instead, to show at what point of a start the rebuild
 * runs.
 */
#include "messenger/storeRebuild.h"

#include "core/SerializableStuff.h"
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/windowRebuild.h"
#include "platform/Files.h"
#include "tests/messenger/EnvelopeTypes.h"
#include "tests/messenger/MessengerFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

// Refreshes are counted apart from the events, so the show and close order can be compared
// whatever the number of files.
class RecordingNotice : public windowRebuild {
public:
    void Show() override { events.append(QStringLiteral("show")); }
    void ProgressWheelRefresh() override { ++refreshes; }
    void Close() override { events.append(QStringLiteral("close")); }

    QStringList events;
    int refreshes = 0;
};

QByteArray typedLine(std::shared_ptr<Serializable> object) {
    return SerializableStuff::serializeToString(Variant(std::move(object))).toUtf8();
}
QByteArray goodEnvelope() {
    return typedLine(std::make_shared<TQenvelope>());
}
QByteArray goodRecord() {
    return typedLine(std::make_shared<TQenvelopeDelivery>());
}
// The id is m1 whatever file the line is written to. The good-pair row is kept all the same, so
// the id need not match the file name.
QByteArray goodMessage() {
    auto message = std::make_shared<TQmessage>();
    message->set(QStringLiteral("id"), Variant(QStringLiteral("m1")));
    return typedLine(message);
}

// A data folder with the two stores, in which a test lays out its files.
class StoreRebuildTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return QDir(folder.path()).filePath(relative); }
    // A failed ASSERT here ends only this helper, not the test that called it.
    void write(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The text "(none)" tells a missing file from an empty one, which reads as no bytes.
    QByteArray read(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    void rebuild() { storeRebuild(defaultFiles(), &notice).run(folder.path()); }

    testing::EnvelopeTypes types;
    QTemporaryDir folder;
    RecordingNotice notice;
};

TEST_F(StoreRebuildTest, EachPairIsKeptOrSetAsideByWhatReadsBack) {
    const QByteArray none = "(none)", garbage = "garbage\r\n";
    // Both files must read back as their own kind for a pair to stay; a well-formed line of the
    // other kind fails, and so does a message without its two-byte line end. A rejected envelope
    // is deleted, while a rejected message is moved with its bytes unchanged, even if they are
    // garbage.
    struct Case {
        const char* name;
        QByteArray envelope, message;      // as laid out; none for a missing file
        QByteArray envelopeAfter, rebuilt; // the envelope left, the message set aside
    } cases[] = {
        {"lonely-envelope", goodEnvelope(), none, none, none},
        {"garbage-envelope", garbage, goodMessage(), none, goodMessage()},
        {"lonely-message", none, goodMessage(), none, goodMessage()},
        {"garbage-message", goodEnvelope(), garbage, none, garbage},
        {"message-as-envelope", goodMessage(), goodMessage(), none, goodMessage()},
        {"envelope-as-message", goodEnvelope(), goodEnvelope(), none, goodEnvelope()},
        {"no-line-end", goodEnvelope(), goodMessage().chopped(2), none, goodMessage().chopped(2)},
        {"empty-envelope", QByteArray(), goodMessage(), none, goodMessage()},
        {"good-pair", goodEnvelope(), goodMessage(), goodEnvelope(), none},
        {"good-record", goodRecord(), goodMessage(), goodRecord(), none},
        {".hidden", garbage, goodMessage(), none, goodMessage()},
    };
    for (const Case& c : cases) {
        const QString name = QLatin1String(c.name);
        if (c.envelope != none) {
            write("envelopes/" + name, c.envelope);
        }
        if (c.message != none) {
            write("messages/" + name, c.message);
        }
    }
    rebuild();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        EXPECT_EQ(read("envelopes/" + name), c.envelopeAfter);
        EXPECT_EQ(read("Rebuilt Items/" + name), c.rebuilt);
        const bool kept = c.envelopeAfter != none;
        EXPECT_EQ(read("messages/" + name), kept ? c.message : none);
    }
    EXPECT_EQ(notice.events, QStringList({"show", "close"}));
    // Ten of the eleven rows have an envelope file, which gives 10. Four messages
    // (garbage-envelope, message-as-envelope, empty-envelope and .hidden) leave along with their
    // unreadable envelopes, so of ten message files the second pass meets 6.
    EXPECT_EQ(notice.refreshes, 10 + 6) << "once after every file either pass visits";
}

// The first run finds neither store folder and still creates Rebuilt Items. In the second, m1 and
// "m1 2" are taken, so the lone message becomes "m1 3".
TEST_F(StoreRebuildTest, EmptyStoresGetTheFolderWhichLaterRebuildsReuseWithoutOverwriting) {
    rebuild();
    EXPECT_TRUE(QDir(path("Rebuilt Items")).exists());
    EXPECT_EQ(notice.events, QStringList({"show", "close"}));
    EXPECT_EQ(notice.refreshes, 0);

    write("Rebuilt Items/m1", "earlier");
    write("Rebuilt Items/m1 2", "earlier too");
    write("messages/m1", goodMessage());
    rebuild();
    EXPECT_EQ(read("Rebuilt Items/m1"), QByteArray("earlier"));
    EXPECT_EQ(read("Rebuilt Items/m1 2"), QByteArray("earlier too"));
    EXPECT_EQ(read("Rebuilt Items/m1 3"), goodMessage());
}

// Oli's messenger started again with a rebuild over its own data folder.
class MessengerRebuildTest : public testing::MessengerFixture {};

TEST_F(MessengerRebuildTest, TheRebuildRunsBeforeTheStoresOpen) {
    start();
    send(QStringLiteral("m1"), {QStringLiteral("Ben")});
    ASSERT_EQ(expiry().size(), 1);
    const QDir messages(QDir(dataFolder()).filePath(QStringLiteral("messages")));
    for (const QString& file : messages.entryList(QDir::Files)) {
        QFile::remove(messages.filePath(file));
    }
    messenger.reset();
    // The node and its send queue outlive the messenger, so sends left by the old one are cleared
    // before the new one starts.
    node->clearSendQueue(0);

    RecordingNotice notice;
    messenger = TQmessenger::create(dataFolder(), *node, &client, true, dataFolder(), &notice);
    // Had the stores been opened first, m1's envelope would still have been there to enter in the
    // expiration queue.
    EXPECT_TRUE(expiry().isEmpty()) << "the envelope without its message was gone before";
    EXPECT_FALSE(record(QStringLiteral("m1")));
    EXPECT_EQ(notice.events, QStringList({"show", "close"}));
}

} // namespace
} // namespace pax

/*
 * Checks the envelope and message stores on a real folder, together with the iterator that walks
 * the envelopes. The same envelope folder is reached at two levels: envelopes stores and reads
 * objects, while envelopeFiles gives the root where a test can plant or inspect raw files. Most
 * checks turn on the difference between a key that gives no object and the end of the walk.
 */
#include "messenger/TQenvelopeDelivery.h"
#include "messenger/TQenvelopeIterator.h"
#include "messenger/VKfHash.h"
#include "storage/fHashNames.h"
#include "storage/storedHash.h"
#include "tests/messenger/EnvelopeTypes.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

class MessengerStores : public ::testing::Test {
protected:
    MessengerStores()
        : envelopeFiles(std::make_shared<fHash>(folder.filePath("envelopes"), "", "")),
          envelopes(std::make_shared<storedHash>(envelopeFiles)),
          messages(folder.filePath("messages"), "", "") {}

    void writeRaw(const QString& name, const QByteArray& bytes) {
        QFile file(QDir(envelopeFiles->root()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The id serves as key and as the envelope's own field, which lets walk() check that the two
    // agree at each readable step.
    void storeEnvelope(const QString& id) {
        envelopes->set(
            id, std::make_shared<TQenvelope>(id, QStringLiteral("Ann"), 1, QString(), 1, false));
    }

    // Every step of a new iterator: the key, and whether it gave an envelope.
    QList<std::pair<QString, bool>> walk() {
        TQenvelopeIterator iterator(envelopes);
        QList<std::pair<QString, bool>> steps;
        std::shared_ptr<TQenvelope> envelope;
        while (iterator.nextEnvelope(envelope)) {
            steps.append({iterator.lastKeyDelivered(), envelope != nullptr});
            EXPECT_TRUE(!envelope || envelope->id == iterator.lastKeyDelivered());
        }
        return steps;
    }

    testing::EnvelopeTypes types;
    // The order of these members matters: the folder must exist before the stores built on its
    // path, and envelopeFiles before envelopes, which wraps it.
    QTemporaryDir folder;
    std::shared_ptr<fHash> envelopeFiles;
    std::shared_ptr<storedHash> envelopes;
    VKfHash messages;
};

TEST_F(MessengerStores, AnEmptyFolderEndsAtOnce) {
    TQenvelopeIterator iterator(envelopes);
    // Starting from a real object shows that a finished iterator leaves the argument alone; a null
    // start could not tell that from being set to null.
    auto untouched = std::make_shared<TQenvelope>();
    std::shared_ptr<TQenvelope> envelope = untouched;
    EXPECT_FALSE(iterator.nextEnvelope(envelope));
    EXPECT_EQ(envelope, untouched);
}

TEST_F(MessengerStores, TheFolderSettingsFileIsNoKey) {
    storeEnvelope(QStringLiteral("a1"));
    auto record = std::make_shared<TQenvelopeDelivery>();
    record->id = QStringLiteral("b2");
    envelopes->set(record->id, record);
    for (const char* spelling : {".DS_Store", ".ds_store", ".DS_STORE"}) {
        // On a file system that ignores case, writing over the old file would keep its old
        // spelling, so it is removed first. The third spelling is the last and needs no removal.
        QFile::remove(QDir(envelopeFiles->root()).filePath(".DS_Store"));
        QFile::remove(QDir(envelopeFiles->root()).filePath(".ds_store"));
        writeRaw(QString::fromUtf8(spelling), "Bud1 folder settings");
        const auto steps = walk();
        ASSERT_EQ(steps.size(), 2) << spelling;
        EXPECT_EQ(steps[0], std::make_pair(QStringLiteral("a1"), true));
        EXPECT_EQ(steps[1], std::make_pair(QStringLiteral("b2"), true));
    }
}

TEST_F(MessengerStores, UnreadableAndVanishedEntriesGiveNilSteps) {
    storeEnvelope(QStringLiteral("a1"));
    storeEnvelope(QStringLiteral("c3"));
    writeRaw(QStringLiteral("b2"), "not a typed line\r\n");
    TQenvelopeIterator iterator(envelopes);
    // The iterator took its copy of the keys when it was made, so c3 still gets its step although
    // the file is gone.
    envelopes->deleteKey(QStringLiteral("c3"));

    std::shared_ptr<TQenvelope> envelope;
    ASSERT_TRUE(iterator.nextEnvelope(envelope));
    EXPECT_NE(envelope, nullptr);
    ASSERT_TRUE(iterator.nextEnvelope(envelope));
    // The variable still held a1's envelope, so a nil step must clear it. Callers have to go by
    // the return value, since null does not mean the end.
    EXPECT_EQ(envelope, nullptr);
    EXPECT_EQ(iterator.lastKeyDelivered(), "b2");
    ASSERT_TRUE(iterator.nextEnvelope(envelope)) << "a key deleted after the copy is a nil step";
    EXPECT_EQ(envelope, nullptr);
    EXPECT_EQ(iterator.lastKeyDelivered(), "c3");
    EXPECT_FALSE(iterator.nextEnvelope(envelope));
}

TEST_F(MessengerStores, GetMGivesOnlyMessages) {
    // The line break inside the text must survive a store whose entries are themselves lines.
    TQmessage message = testing::messageWith({{"id", "m1"}, {"text", "Hello\r\nthere"}});
    messages.set(QStringLiteral("m1"), std::make_shared<TQmessage>(message));
    const auto back = messages.getM(QStringLiteral("m1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get(QStringLiteral("text")).toText(), "Hello\r\nthere");

    messages.set(QStringLiteral("e1"), std::make_shared<TQenvelope>());
    EXPECT_EQ(messages.getM(QStringLiteral("e1")), nullptr);
    EXPECT_EQ(messages.getM(QStringLiteral("missing")), nullptr);
}

TEST_F(MessengerStores, IdsThatAreNoPlainNamesStayInsideTheirFolder) {
    // A path separator, the parent folder, control characters with a line end, and a climb of two
    // levels: used directly as file names, these would fail or land elsewhere.
    const QStringList ids = {QStringLiteral("a/b"), QStringLiteral(".."),
                             QStringLiteral("x\x01y\r\n"), QStringLiteral("../../escape")};
    for (const QString& id : ids) {
        storeEnvelope(id);
        messages.set(id, std::make_shared<TQmessage>(testing::messageWith({{"id", id}})));
        EXPECT_EQ(messages.getM(id)->get(QStringLiteral("id")).toText(), id);
    }
    // Hidden files are listed too, in case a file name starts with a dot. Four files for four ids
    // also shows that no two ids share a name.
    const QStringList files = QDir(envelopeFiles->root()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), ids.size());
    for (const QString& id : ids) {
        EXPECT_TRUE(files.contains(fHashNames::fileNameOf(id))) << id.toStdString();
        const QFileInfo file(QDir(envelopeFiles->root()).filePath(fHashNames::fileNameOf(id)));
        // In Qt's flags 0x6000 is read and write for the owner and 0x0600 the same for the current
        // user, here one and the same; the group and other digits are 0.
        EXPECT_EQ(int(file.permissions()), 0x6600) << "read and write for the owner only";
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 0);

    QStringList walked;
    for (const auto& [key, readable] : walk()) {
        EXPECT_TRUE(readable) << key.toStdString();
        walked.append(key);
    }
    // Compared as sets because the walk need not follow the order of the list. The keys must be
    // the ids themselves, not the file names made from them.
    EXPECT_EQ(QSet<QString>(walked.begin(), walked.end()), QSet<QString>(ids.begin(), ids.end()));

    for (const QString& id : ids) {
        envelopes->deleteKey(id);
        messages.deleteKey(id);
    }
    // Hidden is named because the default filter would overlook a leftover file whose name starts
    // with a dot.
    EXPECT_TRUE(QDir(envelopeFiles->root())
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(
        QDir(messages.root()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
} // namespace pax

/*
 * Checks the catalogue that describes a message's attachments: a flat dictionary whose keys end in
 * an entry's number, such as name0 or size1. Several tests create real files and folders through
 * the fixture, build a catalogue from their paths and compare its keys as text. Others start from
 * hand-written text passed to unserialize, which lets them state odd encodings or incomplete
 * entries directly. The rest cover what happens to a peer's file names and dates on this machine,
 * and how the record factory creates a catalogue from its type name.
 */
#include "messenger/attachmentsCatalog.h"
#include "core/Exceptions.h"
#include "core/SerializableStuff.h"
#include "net/TQserializableFactory.h"
#include "tests/messenger/AttachmentFiles.h"

#include <QDateTime>

namespace pax {
namespace {

using testing::AttachmentFolder;

// Sorting frees the comparisons from the dictionary's own key order, so expected lists must be
// written in sorted order.
QStringList keysOf(const attachmentsCatalog& catalog) {
    QStringList keys;
    catalog.catalog.keysAsStringList(keys);
    keys.sort();
    return keys;
}

QString value(const attachmentsCatalog& catalog, const QString& key) {
    return catalog.catalog.get(key).toText();
}

class AttachmentsCatalogTest : public AttachmentFolder {
protected:
    // The two lists run in parallel: folderIDs holds, for each entry, the index in entries of the
    // folder it lies in, or -1 for an item attached by itself.
    attachmentsCatalog build(const QStringList& entries, const QList<qint32>& folderIDs) {
        attachmentsCatalog catalog;
        catalog.buildFromDictionary(entries, folderIDs, files, &icons);
        return catalog;
    }
};

TEST_F(AttachmentsCatalogTest, AnEmptyListHoldsOnlyItsCounts) {
    const attachmentsCatalog catalog = build({}, {});
    EXPECT_EQ(keysOf(catalog), QStringList({"count", "icon_count"}));
    EXPECT_EQ(value(catalog, "count"), "0");
    EXPECT_EQ(value(catalog, "icon_count"), "0");
    EXPECT_FALSE(catalog.missingFile);
    // The text form joins key and value with a full stop and pairs with a colon. Both orders are
    // accepted because the dictionary promises none.
    const QString text = catalog.serialize();
    EXPECT_TRUE(text == "count.0:icon_count.0" || text == "icon_count.0:count.0")
        << text.toStdString();
}

TEST_F(AttachmentsCatalogTest, AMissingEntryCountsButHasNoKeys) {
    const QString a = file("a.txt", 10);
    const QString c = folderNamed("c");
    // The middle path is never created. The entry after it must keep index 2 rather than move up,
    // since keys refer to positions in the list that was passed in.
    const attachmentsCatalog catalog = build({a, path("gone"), c}, {-1, -1, -1});
    EXPECT_TRUE(catalog.missingFile);
    EXPECT_EQ(value(catalog, "count"), "3");
    // With three entries the suffixes run from 0 to 2, so a key ending in 1 could only belong to
    // the missing entry.
    for (const QString& key : keysOf(catalog)) {
        EXPECT_FALSE(key.endsWith(u'1')) << key.toStdString();
    }
    EXPECT_TRUE(catalog.catalog.defined("name0"));
    EXPECT_TRUE(catalog.catalog.defined("name2"));
}

TEST_F(AttachmentsCatalogTest, FilesAndFoldersGetTheirKeys) {
    const QString top = folderNamed("Top.app");
    const QString a = file("Top.app/a.txt", 100);
    // Read and write for the owner gives 6, read alone gives 4 for the group and 4 for others,
    // hence the "644" expected below.
    QFile(a).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString plain = folderNamed("Plain");
    setFinderFlags(top, 0x2000);
    // The record is read first so that writing it back changes nothing but the creation date. That
    // date is held with macDates::unixEpochOffset added, while the catalogue gives plain Unix
    // seconds.
    MacFileInfo info;
    files.readInfo(a, &info);
    info.creationDate = 1000000000 + macDates::unixEpochOffset;
    ASSERT_EQ(files.writeInfo(a, info), 0);

    const attachmentsCatalog catalog = build({top, a, plain}, {-1, 0, -1});
    // An item at the top has no folderID key at all; a.txt names entry 0, Top.app, as its folder.
    EXPECT_FALSE(catalog.catalog.defined("folderID0"));
    EXPECT_EQ(value(catalog, "folderID1"), "0");
    EXPECT_EQ(value(catalog, "size0"), "");
    EXPECT_FALSE(catalog.catalog.defined("carbonPermissions0"));
    EXPECT_EQ(value(catalog, "bndlbit0"), "1");
    EXPECT_FALSE(catalog.catalog.defined("bndlbit2"));
    EXPECT_EQ(value(catalog, "size1"), "100");
    EXPECT_EQ(value(catalog, "carbonPermissions1"), "644");
    EXPECT_EQ(value(catalog, "created1"), "1000000000");
    EXPECT_EQ(value(catalog, "modified1"),
              QString::number(QFileInfo(a).lastModified().toSecsSinceEpoch()));
    EXPECT_EQ(value(catalog, "nameEncoding1"), "134217984");
    // Names are stored as the Base64 of their encoded bytes, here of "a.txt". That alphabet has
    // neither a full stop nor a colon, so a name cannot break the text form.
    EXPECT_EQ(value(catalog, "name1"), "YS50eHQ=");
}

TEST_F(AttachmentsCatalogTest, EntriesThatShowOneIconShareIt) {
    icons.icons = {{"a.txt", "TEXT"}, {"b.txt", "TEXT"}, {"c.png", "PICTURE"}};
    const attachmentsCatalog catalog =
        build({file("a.txt", 1), file("b.txt", 2), file("c.png", 3)}, {-1, -1, -1});
    // Icon keys are numbered by distinct icon, not by entry: icon1 belongs to c.png, which is
    // entry 2. The icn_index keys lead from an entry to its icon.
    EXPECT_EQ(value(catalog, "icon0"), "TEXT");
    EXPECT_EQ(value(catalog, "icon1"), "PICTURE");
    EXPECT_FALSE(catalog.catalog.defined("icon2"));
    EXPECT_EQ(value(catalog, "icn_index0"), "0");
    EXPECT_EQ(value(catalog, "icn_index1"), "0");
    EXPECT_EQ(value(catalog, "icn_index2"), "1");
    EXPECT_EQ(value(catalog, "icon_count"), "2");
}

TEST_F(AttachmentsCatalogTest, TheTextFormReadsBackAndSkipsPiecesWithoutAStop) {
    const QString name = QStringLiteral("Résumé – 日本.txt");
    const attachmentsCatalog built = build({file(name, 5), folderNamed("f")}, {-1, -1});
    attachmentsCatalog read;
    ASSERT_TRUE(read.unserialize(built.serialize()));
    EXPECT_EQ(keysOf(read), keysOf(built));
    for (const QString& key : keysOf(built)) {
        EXPECT_EQ(value(read, key), value(built, key)) << key.toStdString();
    }
    EXPECT_EQ(read.getFileName("0"), name);
    EXPECT_EQ(read.getFileName("1"), "f");
    EXPECT_EQ(read.getFileName("2"), "");

    // Pieces are split at colons, and the first full stop ends the key, so offset0 keeps "1.5".
    // The later count wins, and the keys read before are gone because unserialize replaces the
    // contents.
    ASSERT_TRUE(read.unserialize("count.2:nodot:offset0.1.5:count.3"));
    EXPECT_EQ(keysOf(read), QStringList({"count", "offset0"}));
    EXPECT_EQ(value(read, "offset0"), "1.5");
    EXPECT_EQ(value(read, "count"), "3");
    ASSERT_TRUE(read.unserialize("no stop at all"));
    EXPECT_EQ(read.catalog.len(), 0);
}

TEST(attachmentsCatalog, NamesAreReadInTheEncodingTheyWereWrittenIn) {
    struct Case {
        const char* encodingKey;
        QByteArray bytes;
        QString name;
    };
    const QList<Case> cases = {
        {"nameEncoding0.134217984", "Caf\xc3\xa9", QStringLiteral("Café")},
        {"nameEncoding0.0", "Caf\x8e", QStringLiteral("Café")},   // MacRoman
        {"nameEncoding0.513", "Caf\xe9", QStringLiteral("Café")}, // Latin-1
        {"count.1", "Caf\xc3\xa9", QStringLiteral("Café")},       // no key: the system's UTF-8
    };
    for (const Case& each : cases) {
        attachmentsCatalog catalog;
        // Gives text such as "nameEncoding0.513:name0." followed by the Base64 of the raw bytes,
        // so each case controls both the declared encoding and the bytes.
        catalog.unserialize(QString::fromLatin1(each.encodingKey) + ":name0." +
                            QString::fromLatin1(each.bytes.toBase64()));
        EXPECT_EQ(catalog.getFileName("0"), each.name) << each.encodingKey;
    }
}

TEST(attachmentsCatalog, PeerNamesBecomeNoPaths) {
    // What follows the last slash is kept. If that is empty, "." or "..", or the name holds a null
    // character, the answer is empty, so a caller has to expect a name it cannot use.
    const QList<std::pair<QString, QString>> cases = {
        {"report.txt", "report.txt"},
        {"../../etc/passwd", "passwd"},
        {"/abs/x", "x"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"dir/..", ""},
        {"a/", ""},
        {QString("a") + QChar(0) + "b", ""},
        {".hidden", ".hidden"},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(attachmentsCatalog::unpackName(name), safe) << name.toStdString();
    }
}

TEST_F(AttachmentsCatalogTest, UnpackedFilesGetTheEntrysFlagAndDatesOnlyInsideTheirFolder) {
    attachmentsCatalog catalog;
    catalog.unserialize("bndlbit0.:created0.1000000000:modified0.1100000000:created1.5");
    const QString unpack = folderNamed("987f");
    const QString inside = file("987f/Thing", 3);
    ASSERT_TRUE(catalog.setFileAttributes(unpack, inside, "0", files));
    MacFileInfo info;
    files.readInfo(inside, &info);
    EXPECT_EQ(info.finder.flags & 0x2000, 0x2000);
    EXPECT_EQ(info.creationDate, 1000000000 + macDates::unixEpochOffset);
    EXPECT_EQ(QFileInfo(inside).lastModified().toSecsSinceEpoch(), 1100000000);

    // Entry 1 lacks keys that entry 0 has. An incomplete entry ends in an exception, whereas a
    // file outside the folder is answered with false.
    EXPECT_THROW(catalog.setFileAttributes(unpack, inside, "1", files), KeyNotFoundException);
    const QString outside = file("elsewhere", 3);
    // The same outside file is tried by its own path, through ".." and through a symbolic link, so
    // comparing the start of the path text would not be enough. Its flags are read afterwards to
    // show that none of the calls reached it.
    EXPECT_FALSE(catalog.setFileAttributes(unpack, outside, "0", files));
    EXPECT_FALSE(catalog.setFileAttributes(unpack, path("987f/../elsewhere"), "0", files));
    ASSERT_TRUE(QFile::link(outside, path("987f/link")));
    EXPECT_FALSE(catalog.setFileAttributes(unpack, path("987f/link"), "0", files));
    files.readInfo(outside, &info);
    EXPECT_EQ(info.finder.flags, 0);
}

TEST(attachmentsCatalog, TheRecordFactoryRevivesCatalogs) {
    const auto factory = std::make_shared<TQserializableFactory>();
    SerializableStuff::RegisterSerializableFactory("attachmentsCatalog", factory);
    // The factory is known by name but has no creator yet, which gives null. The creator added
    // next is found without registering again, so the registry must refer to this same factory
    // object.
    EXPECT_EQ(SerializableStuff::NewSerializableObject("attachmentsCatalog"), nullptr);
    attachmentsCatalog::registerCreator(*factory);
    const auto made = SerializableStuff::NewSerializableObject("attachmentsCatalog");
    ASSERT_NE(std::dynamic_pointer_cast<attachmentsCatalog>(made), nullptr);
    EXPECT_EQ(made->type(), "attachmentsCatalog");
}

} // namespace
} // namespace pax

/*
 * Here fHash, which keeps each key as a file in one folder, is tested together with fHashNames,
 * which turns keys into file names and back. The fixture's tests use a real temporary folder and
 * compare the store's answers with the bytes, modes and names found there. Files doubles make a
 * read fail or count folder listings. set writes straight to disk, so a second store on the folder
 * sees the change, and items placed there by hand turn up as keys.
 */
#include "storage/fHash.h"
#include "core/logger.h"
#include "storage/fHashNames.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/RecordingFileTagger.h"
#include "tests/support/RecordingLogField.h"
#include "tests/support/RecordingSystemLog.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

using testing::fileBytes;
using testing::folderItems;
using testing::writeBytes;

class FHashTest : public ::testing::Test {
protected:
    QString root() const { return QDir(parent.path()).filePath("messages"); }
    QString item(const QString& name) const { return QDir(root()).filePath(name); }

    QTemporaryDir parent;
    // Built from the path of parent, so parent must be declared first. The store's folder lies one
    // level down, which lets a test see whether a key got out into parent.
    fHash store{root(), "ttxt", "TEXT"};
};

TEST_F(FHashTest, EachKeyIsAFileHoldingOneTypedLine) {
    EXPECT_EQ(testing::modeOf(root()), 0700u);
    RecordingFileTagger::Installed installed;
    store.set("m1", "Hello, world");
    EXPECT_EQ(store.get("m1"), Variant("Hello, world"));
    // A line starts with a letter for the type, s for a string and i for a qint32, and ends with
    // CR LF. Nil has no letter: its file is the line end alone, yet the key is defined.
    EXPECT_EQ(fileBytes(item("m1")), QByteArray("sHello, world\r\n"));
    EXPECT_EQ(testing::modeOf(item("m1")), 0600u);

    store.set("m1", qint32(7)); // shorter: the file holds only the new line
    EXPECT_EQ(fileBytes(item("m1")), QByteArray("i7\r\n"));
    store.set("m2", Variant());
    EXPECT_EQ(fileBytes(item("m2")), QByteArray("\r\n"));
    EXPECT_TRUE(store.defined("m2"));
    EXPECT_TRUE(store.get("m2").isNil());

    EXPECT_EQ(installed.tagger->paths, QStringList({item("m1"), item("m2")}));
    // FileType has the two codes in the reverse order of the fHash constructor, which was given
    // ttxt first.
    EXPECT_EQ(installed.tagger->types.at(0), (FileType{"TEXT", "ttxt"}));
}

TEST_F(FHashTest, MissingOrUnreadableFilesReadAsNil) {
    EXPECT_TRUE(store.get("absent").isNil());
    EXPECT_FALSE(store.defined("absent"));
    store.deleteKey("absent");

    // A missing line end or an unknown letter gives nil, and a second line is ignored. defined
    // goes by the file being there, not by its content.
    writeBytes(item("noLineEnd"), "sx");
    writeBytes(item("unknownTag"), "z1\r\n");
    writeBytes(item("twoLines"), "i1\r\ni2\r\n");
    EXPECT_TRUE(store.get("noLineEnd").isNil());
    EXPECT_TRUE(store.get("unknownTag").isNil());
    EXPECT_EQ(store.get("twoLines"), Variant(qint32(1)));
    EXPECT_TRUE(store.defined("noLineEnd"));

    store.deleteKey("twoLines");
    EXPECT_FALSE(store.defined("twoLines"));
}

TEST_F(FHashTest, AnUnreadableKeyFileReadsAsNilAndSpoilsNoOther) {
    auto files = std::make_shared<FaultInjectingFiles>();
    fHash faulty(root(), "ttxt", "TEXT", files);
    faulty.set("good", qint32(1));
    faulty.set("bad", qint32(2));
    files->unreadable.insert(item("bad"));
    EXPECT_TRUE(faulty.get("bad").isNil());
    // A failed read costs the value alone; the key stays defined and counted, and dump shows it as
    // NIL.
    EXPECT_TRUE(faulty.defined("bad"));
    EXPECT_EQ(faulty.len(), 2);
    EXPECT_EQ(faulty.get("good"), Variant(qint32(1)));
    EXPECT_EQ(faulty.dump(), "\rbad=NIL\rgood=i1\r\n");
    faulty.set("bad", qint32(3)); // written whole, so it need not be read first
    files->unreadable.clear();
    EXPECT_EQ(store.get("bad"), Variant(qint32(3)));
}

TEST_F(FHashTest, EveryItemOfTheFolderCountsAsAKey) {
    store.set("a", qint32(1));
    store.set("b", qint32(2));
    writeBytes(item(".DS_Store"), "junk");
    QDir(root()).mkdir("sub");
    EXPECT_EQ(store.len(), 4);
    QStringList keys{"before"};
    // keysAsStringList appends, so what the list held before stays in front.
    store.keysAsStringList(keys);
    EXPECT_EQ(keys, QStringList({"before", ".DS_Store", "a", "b", "sub"}));
    // Indexes count from 0 in the order .DS_Store, a, b, sub. 4 is one past the end and, like -1,
    // gives an empty key instead of failing.
    EXPECT_EQ(store.nthValue(1), Variant(qint32(1)));
    QString key;
    Variant value;
    store.nthPair(2, key, value);
    EXPECT_EQ(key, "b");
    EXPECT_EQ(value, Variant(qint32(2)));
    EXPECT_EQ(store.nthKey(4), QString());
    EXPECT_EQ(store.nthKey(-1), QString());
}

TEST_F(FHashTest, KeysCompareWithoutLetterCaseAndKeepTheirFirstSpelling) {
    store.set("Msg-A", qint32(1));
    store.set("MSG-a", qint32(2));
    EXPECT_EQ(folderItems(root()), QStringList{"Msg-A"});
    EXPECT_EQ(store.get("msg-a"), Variant(qint32(2)));
    EXPECT_TRUE(store.defined("MSG-A"));
    store.deleteKey("msg-A");
    EXPECT_EQ(store.len(), 0);
}

TEST_F(FHashTest, NoKeyReachesOutsideTheFolder) {
    const QStringList keys = {"..",
                              ".",
                              "../escape",
                              "a/b",
                              "/etc/passwd",
                              "",
                              QString(QChar(0)),
                              "%",
                              "%41",
                              "line\r\nbreak",
                              ".hidden",
                              "._sidecar",
                              QString::fromUtf8("ünïcödé"),
                              QString(QChar(0xd800)) + "x"};
    // The index is the value, so two keys sharing one file would show up as a wrong number below
    // as well as in len.
    for (int i = 0; i < keys.size(); ++i) {
        store.set(keys[i], qint32(i));
    }
    EXPECT_EQ(folderItems(parent.path()), QStringList{"messages"});
    EXPECT_EQ(store.len(), keys.size());
    QStringList listed;
    store.keysAsStringList(listed);
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(listed.contains(keys[i])) << i;
        EXPECT_EQ(store.get(keys[i]), Variant(qint32(i))) << i;
    }
    for (const QString& name : folderItems(root())) {
        EXPECT_FALSE(name.startsWith('.')) << qPrintable(name);
    }
}

TEST_F(FHashTest, AKeyTooLongForAFileNameIsRefusedAndLogged) {
    FakeClock clock;
    RecordingSystemLog systemLog;
    RecordingLogField field;
    logger log(&systemLog, &clock);
    log.logLevel = 3;
    const Registration showing = log.attachEditField(&field);
    store.setLog(&log);

    const QString longest(fHashNames::kMaxNameBytes, u'k');
    store.set(longest, true);
    EXPECT_EQ(store.get(longest), Variant(true));

    // The key has 220 characters, but each slash turns into %2F, so 200 + 20 * 3 = 260. The limit
    // holds for the escaped name in bytes, not for the key.
    const QString tooLong = QString(200, u'k') + QString(20, u'/'); // escapes to 260 bytes
    store.set(tooLong, true);
    EXPECT_FALSE(store.defined(tooLong));
    EXPECT_TRUE(store.get(tooLong).isNil());
    EXPECT_EQ(store.len(), 1);
    EXPECT_TRUE(field.text().contains("fHash\tkey refused")) << qPrintable(field.text());
}

TEST_F(FHashTest, ClearEmptiesTheFolderAndDumpListsIt) {
    store.set("a", "x");
    QDir(root()).mkpath("sub/deeper");
    writeBytes(item("sub/inner"), "i1\r\n");
    // Nested text gets four spaces after each CR, that of a line end included: i1 CR LF in inner
    // comes out as i1, CR, four spaces, LF.
    EXPECT_EQ(store.dump(), QString("\ra=sx\r\n\rsub\r    deeper\r    inner=i1\r    \n"));
    store.clear();
    EXPECT_EQ(store.len(), 0);
    EXPECT_EQ(store.dump(), QString());
}

TEST(fHashLookUp, OnlyKeysWithLettersLookForAnotherSpellingInTheFolder) {
    struct ListCountingFiles : MemoryFiles {
        QStringList list(const QString& folder) override {
            ++lists;
            return MemoryFiles::list(folder);
        }
        int lists = 0;
    };
    const auto files = std::make_shared<ListCountingFiles>();
    fHash store("/messages", "ttxt", "TEXT", files);
    store.set("Msg-A", qint32(1));
    store.set("2132580", qint32(2));
    // Digits and signs have one spelling, so an exact lookup settles those keys, found or not.
    // Letters need the listing, and those outside ASCII count as letters too, as in the last case.
    const struct {
        const char* key;
        bool found;
        bool listed;
    } cases[] = {
        {"2132580", true, false}, {"2132581", false, false}, {"1 2-3.%", false, false},
        {"msg-a", true, true},    {"Msg-B", false, true},    {"\u00e9t\u00e9", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Storing the keys and the cases before may have listed the folder too, so each case
        // starts from 0.
        files->lists = 0;
        EXPECT_EQ(store.defined(QString::fromUtf8(c.key)), c.found);
        EXPECT_EQ(files->lists > 0, c.listed);
    }
}

TEST(fHashNames, EveryKeyRoundTripsThroughASingleSafeName) {
    const QStringList keys = {"plain",
                              "",
                              "%",
                              "%%25",
                              ".",
                              "..",
                              "...",
                              "a.b",
                              "/",
                              "a/../b",
                              QString(QChar(0)) + "nul",
                              "\t\r\n\x7f",
                              QString(QChar(0xdc00)),
                              QString(QChar(0xd83d)) + QChar(0xde00),
                              QString::fromUtf8("Grüße")};
    for (const QString& key : keys) {
        const QString name = fHashNames::fileNameOf(key);
        EXPECT_FALSE(name.isEmpty() || name == "." || name == ".." || name.contains('/'));
        EXPECT_FALSE(name.startsWith('.'));
        for (const QChar c : name) {
            EXPECT_GE(c.unicode(), 0x20) << qPrintable(name);
        }
        // UTF-8 has no form for half a surrogate pair; left unescaped, 0xdc00 would come back as a
        // replacement character and differ.
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name); // survives as a file name
        EXPECT_EQ(fHashNames::keyOf(name), key) << qPrintable(name);
    }
    // Escaping the first dot is enough, since the name then no longer begins with one; the slash
    // is escaped as well.
    EXPECT_EQ(fHashNames::fileNameOf("../x"), "%2E.%2Fx");
}

TEST(fHashNames, ForeignNamesReadAsThemselvesUnlessEscaped) {
    // A percent sign is an escape when two hex digits of either case follow, or u and four: %41%42
    // reads as AB. %zz, %4 and %u00 fall short and stay as they are.
    const QList<QPair<QString, QString>> names = {
        {".DS_Store", ".DS_Store"}, {"100%", "100%"}, {"%zz", "%zz"},   {"%4", "%4"},
        {"%41%42", "AB"},           {"%u00e9", "é"},  {"%u00", "%u00"}, {"%", ""},
        {"a%2Fb", "a/b"},           {"%2e%2E", ".."}};
    for (const auto& [name, key] : names) {
        EXPECT_EQ(fHashNames::keyOf(name), key) << qPrintable(name);
    }
}

} // namespace
} // namespace pax

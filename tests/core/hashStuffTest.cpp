/*
 * Checks the text form of a settings table, its reading back, and copying between tables. Each
 * pair takes two lines ended by CRLF, first the key and then a value that opens with a letter for
 * its kind, so an integer 4 under logLevel becomes "logLevel", "i4". Reading merges into the table
 * it is given, and keys match without regard to letter case. Object values need a registered
 * factory, which the fixture sets up before each test and clears after it.
 */
#include "core/hashStuff.h"

#include "core/SerializableStuff.h"
#include "core/aHash.h"
#include "tests/support/typedLineRecord.h"

#include <gtest/gtest.h>

namespace pax {
namespace {

using hashStuff::serializeHash;
using hashStuff::unserializeHash;

// Sets the pairs in the order given, which is also the order in which serializeHash writes them.
aHash tableOf(std::initializer_list<std::pair<const char*, Variant>> pairs) {
    aHash table;
    for (const auto& [key, value] : pairs) {
        table.set(QString::fromUtf8(key), value);
    }
    return table;
}

class SettingsText : public ::testing::Test {
protected:
    void SetUp() override { testing::registerTypedLineRecords({"rec"}); }
    // The factories are shared by the whole process, so a leftover registration would reach later
    // tests.
    void TearDown() override { SerializableStuff::resetSerializableFactories(); }
};

TEST_F(SettingsText, WritesTheSettingsTextForm) {
    EXPECT_EQ(serializeHash(aHash()), "");
    EXPECT_EQ(serializeHash(tableOf({{"logLevel", qint32(4)}})).toUtf8(),
              QByteArray("logLevel\r\ni4\r\n"));
    EXPECT_EQ(serializeHash(tableOf({{"name", QString("Ann")}, {"port", qint32(40)}})),
              "name\r\nsAnn\r\nport\r\ni40\r\n");
    // A nil value is written as an empty line, which keeps the two-line rhythm for the pairs that
    // follow.
    EXPECT_EQ(serializeHash(tableOf({{"gone", Variant()}, {"b", false}})),
              "gone\r\n\r\nb\r\nbf\r\n");
}

TEST_F(SettingsText, ReadingDropsPairsWithoutAReadableValue) {
    // A pair with a nil, unknown or unregistered value is dropped, but both its lines are
    // consumed, so "b" is still read as a key. A last value without its CRLF does not count, while
    // an empty key is a valid one.
    const struct {
        const char* text;
        QStringList keys;
    } cases[] = {
        {"", {}},
        {"a\r\nsA\r\nnil\r\n\r\nb\r\nsB\r\n", {"a", "b"}},
        {"a\r\nsA\r\nodd\r\nx5\r\nb\r\nsB\r\n", {"a", "b"}},
        {"a\r\nsA\r\nobj\r\nonotRegistered.\r\nb\r\nsB\r\n", {"a", "b"}},
        {"a\r\nsA\r\nlast\r\nsno line end", {"a"}},
        {"a\r\nsA\r\nlast\r\n", {"a"}},
        {"a\r\nsA\r\nkeyOnly", {"a"}},
        {"\r\ni1\r\n", {""}},
    };
    for (const auto& c : cases) {
        aHash table;
        unserializeHash(table, QString::fromUtf8(c.text));
        QStringList keys;
        table.keysAsStringList(keys);
        EXPECT_EQ(keys, c.keys) << c.text;
    }
}

TEST_F(SettingsText, ValuesKeepTheirKindsThroughText) {
    auto record = std::make_shared<testing::typedLineRecord>();
    record->fields = {QString("line\r\nbreak"), qint32(-1)};
    // CRLF inside a value has to be escaped, or it would end the line early. A lone CR or LF does
    // not separate lines, so the key "lone\rcr and\nlf" may hold both.
    const aHash original = tableOf({{"text", QString("a\\b\r\nc")},
                                    {"int", qint32(40)},
                                    {"flag", true},
                                    {"seconds", 1700000000.0},
                                    {"colour", Color{255, 128, 0}},
                                    {"record", record},
                                    {"lone\rcr and\nlf", QString("\r")}});
    aHash read;
    unserializeHash(read, serializeHash(original));
    ASSERT_EQ(read.len(), original.len());
    for (qsizetype i = 0; i < original.len(); ++i) {
        const QString key = original.nthKey(i);
        EXPECT_EQ(read.nthKey(i), key);
        if (key != "record") {
            EXPECT_EQ(read.get(key), original.get(key)) << key.toStdString();
        }
    }
    // Reading creates a new record object, so the contents are compared instead.
    EXPECT_EQ(read.get("record").objectAs<testing::typedLineRecord>()->fields, record->fields);
}

TEST_F(SettingsText, ReadingMergesIntoWhatIsThere) {
    aHash table = tableOf({{"kept", qint32(1)}, {"Replaced", qint32(2)}});
    // "replaced" finds "Replaced": the value becomes 3, while the old spelling and position stay.
    // Only "new" is added at the end.
    unserializeHash(table, "replaced\r\ni3\r\nnew\r\ni4\r\n");
    EXPECT_EQ(serializeHash(table), "kept\r\ni1\r\nReplaced\r\ni3\r\nnew\r\ni4\r\n");
}

TEST_F(SettingsText, AKeyHoldingCRLFIsLeftOutAndLogged) {
    struct Entry {
        qint32 level;
        QString source, text;
    };
    QList<Entry> entries;
    hashStuff::setLogHook([&](qint32 level, const QString& source, const QString& text) {
        entries.append({level, source, text});
    });
    const aHash table = tableOf({{"bad\r\nkey", qint32(1)}, {"good", qint32(2)}});
    EXPECT_EQ(serializeHash(table), "good\r\ni2\r\n");
    // The hook captures entries by reference and must be removed before that list goes out of
    // scope.
    hashStuff::setLogHook({});

    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].level, 3);
    EXPECT_EQ(entries[0].source, "hashStuff");
    // The line break in the key is logged as visible escapes.
    EXPECT_TRUE(entries[0].text.endsWith("bad\\x0d\\x0akey"));
}

TEST_F(SettingsText, CopyHashSetsEveryPairAndKeepsTheRest) {
    const aHash source = tableOf({{"a", qint32(1)}, {"b", qint32(2)}});
    aHash target = tableOf({{"B", qint32(0)}, {"c", qint32(3)}});
    hashStuff::copyHash(source, target);
    // "b" overwrites "B" in place, "c" is untouched, and "a" is appended because it was not there.
    EXPECT_EQ(serializeHash(target), "B\r\ni2\r\nc\r\ni3\r\na\r\ni1\r\n");
}

} // namespace
} // namespace pax

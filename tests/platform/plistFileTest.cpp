/*
 * Reads property lists in XML form and checks the values that come out, the lookups by key and
 * index, and the failures. Tests build a document around a short body, store it in a temporary
 * folder and open it; the depth limit is also tried on the reader directly. Three outcomes are
 * kept apart: a list with entries, a list with none, and an exception for text that cannot be
 * read.
 */
#include "platform/system/plistFile.h"

#include "core/Exceptions.h"
#include "core/dictionaryObject.h"
#include "core/list.h"
#include "platform/system/plistStuff.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pax {
namespace {

// Adds the XML header, document type and plist element around the body without checking it, so a
// broken body stays broken.
QByteArray plist(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

class PropertyListFile : public ::testing::Test {
protected:
    // Each call overwrites the same file, so a path returned earlier leads to the newer contents.
    // A list has to be opened before the next call.
    QString file(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("list.plist"));
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(PropertyListFile, ValuesBecomePlainValues) {
    const plistFile list(file(plist(R"(<dict>
        <key>integer</key><integer>5</integer>
        <key>real</key><real>2.5</real>
        <key>text</key><string>a &amp; b</string>
        <key>on</key><true/>
        <key>names</key><array><string>one</string><string>two</string></array>
        <key>when</key><date>2004-01-01T00:00:00Z</date>
        <key>bytes</key><data>AAEC</data>
        <key>big</key><integer>-4294967296</integer>
    </dict>)")));

    ASSERT_EQ(list.count(), 8);
    // The order of the file is kept: sorted by name, "big" would come first.
    EXPECT_EQ(list.key(0), "integer");
    EXPECT_EQ(list.value("integer"), Variant(qint32(5)));
    // The key is written "real" in the file, so the lookup ignores the case of letters.
    EXPECT_EQ(list.value("REAL"), Variant(2.5));
    EXPECT_EQ(list.value("text"), Variant("a & b"));
    EXPECT_EQ(list.value("on"), Variant(true));
    // The local variable named list hides the type of that name, hence the qualifier.
    const auto names = list.value("names").objectAs<pax::list>();
    ASSERT_TRUE(names);
    EXPECT_EQ(names->len(), 2);
    EXPECT_EQ(names->get(1), Variant("two"));
    // Dates and data are accepted but read as nil. Their keys still count, which is why the total
    // above is 8.
    EXPECT_TRUE(list.value("when").isNil());
    EXPECT_TRUE(list.value("bytes").isNil());
    // The number is -(2^32), below the smallest qint32 of -2147483648, so it is read as a double,
    // which holds it exactly.
    EXPECT_EQ(list.value("big"), Variant(-4294967296.0)) << "too large for 32 bits";
}

TEST_F(PropertyListFile, NestedDictionariesReadAsDictionaries) {
    const plistFile list(file(plist(R"(<dict><key>state</key><true/><key>firewall</key><dict>
        <key>ssh</key><dict><key>enable</key><integer>1</integer>
            <key>port</key><array><string>22</string></array></dict>
        <key>web</key><dict><key>enable</key><integer>0</integer></dict>
    </dict></dict>)")));
    const auto services = list.value("firewall").objectAs<Dictionary>();
    ASSERT_TRUE(services);
    ASSERT_EQ(services->count(), 2);
    // Entries of a nested dictionary also follow the file, so index 0 is "ssh" and not "web".
    const auto ssh = services->valueAt(0).objectAs<Dictionary>();
    ASSERT_TRUE(ssh);
    EXPECT_EQ(ssh->value("enable"), Variant(qint32(1)));
    EXPECT_EQ(ssh->value("port").objectAs<pax::list>()->get(0), Variant("22"));
}

TEST_F(PropertyListFile, MissingFilesAndOtherRootsGiveNoEntries) {
    // A file that does not exist gives an empty list, unlike a file that exists but has no text,
    // which raises in UnreadableListsRaiseTheNilObjectFailure.
    EXPECT_EQ(plistFile(m_dir.filePath("none.plist")).count(), 0);
    // An array or a string is a valid root but has no keys, so the list is empty and nothing is
    // raised.
    EXPECT_EQ(plistFile(file(plist("<array><string>a</string></array>"))).count(), 0);
    EXPECT_EQ(plistFile(file(plist("<string>a</string>"))).count(), 0);
}

TEST_F(PropertyListFile, AbsentKeysAndIndexesRaise) {
    const plistFile list(file(plist("<dict><key>a</key><string>x</string></dict>")));
    EXPECT_THROW(list.value("b"), KeyNotFoundException);
    // With one entry the valid index is 0, so 1 and -1 are the nearest wrong ones on either side.
    EXPECT_THROW(list.key(1), OutOfBoundsException);
    EXPECT_THROW(list.key(-1), OutOfBoundsException);
}

TEST_F(PropertyListFile, UnreadableListsRaiseTheNilObjectFailure) {
    // The cases run from no document at all, through broken structure, to values that do not fit
    // their element: "12abc" must not be read as 12. Two roots side by side are refused, as is the
    // binary form of a property list.
    const QByteArray cases[] = {
        "",
        "not xml",
        "<dict><key>a</key><string>x</string></dict>", // no plist element
        plist("<dict><key>a</key><string>x</string>"),
        plist("<dict><string>not a key</string><string>x</string></dict>"),
        plist("<dict><key>a</key></dict>"),
        plist("<dict><key>a</key><integer>12abc</integer></dict>"),
        plist("<dict><key>a</key><real>two</real></dict>"),
        plist("<dict><key>a</key><unknown/></dict>"),
        plist("<dict></dict><dict></dict>"),
        plist(QByteArray("<array>").repeated(plistStuff::maxDepth + 1)),
        "bplist00\x01\x02",
    };
    for (const QByteArray& bytes : cases) {
        // The text shown on failure is cut to 120 bytes because the deeply nested case is long.
        EXPECT_THROW(plistFile{file(bytes)}, NilObjectException) << bytes.left(120).constData();
    }
}

TEST_F(PropertyListFile, NestingUpToTheLimitIsRead) {
    const QByteArray open = QByteArray("<array>").repeated(plistStuff::maxDepth);
    const QByteArray close = QByteArray("</array>").repeated(plistStuff::maxDepth);
    // Calls the reader directly because the root is an array, for which plistFile would show no
    // entries whatever the depth.
    const Variant root = plistStuff::readPropertyList(plist(open + close));
    EXPECT_TRUE(root.objectAs<pax::list>());
}

} // namespace
} // namespace pax

/*
 * Checks a preference list that keeps its order as an entry of its own: the value under "_" is the
 * keys joined by tabs, and get("") answers with the value of the first key named there. Lists are
 * then replaced from a list box, merged with incoming changes or filled from a subclass's
 * defaults. Opening a second list on the same folder, or reading the file's bytes, shows what was
 * saved.
 */
#include "storage/preferencesOrdered.h"
#include "core/listUtilities.h"
#include "tests/support/RecordingPrefsClient.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace pax {
namespace {

using Call = RecordingPrefsClient::Call;
using testing::fileBytes;

class Rows : public ListBox {
public:
    Rows(std::initializer_list<std::pair<QString, QString>> rows) : m_rows(rows) {}
    qsizetype rowCount() const override { return qsizetype(m_rows.size()); }
    // Column 0 gives the key and any other column the value, so the row {"Lunch", "back at 2"}
    // becomes an entry named Lunch.
    QString cellText(qsizetype row, int column) const override {
        const auto& cells = m_rows.at(size_t(row));
        return column == 0 ? cells.first : cells.second;
    }
    Variant cellTag(qsizetype, int) const override { return Variant(); }

private:
    std::vector<std::pair<QString, QString>> m_rows;
};

// A list with default entries, opened once its own getDefaults is in force.
class StatusChoices : public preferencesOrdered {
public:
    // A virtual call made while the base is being constructed would reach the base's
    // getDefaults(), so the opening waits for this body.
    explicit StatusChoices(const QString& folder) { open(folder, "status list"); }
    void getDefaults(hash& table) override {
        table.set("In", Color{0, 128, 0});
        table.set("Out", Color{255, 0, 0});
        table.set("_", "In\tOut");
    }
};

class PreferencesOrderedTest : public ::testing::Test {
protected:
    QString file(const QString& name = "list") const { return QDir(folder.path()).filePath(name); }
    // getOrder() is null while the list has no "_" entry, so the tests call this only once an
    // order is set.
    static QString order(const preferencesOrdered& list) {
        return listUtilities::joinList(list.getOrder().get(), ",");
    }

    QTemporaryDir folder;
    // Declared after folder because it is opened with folder's path, and so that it is destroyed
    // before the folder is removed.
    preferencesOrdered list{folder.path(), "list"};
};

TEST_F(PreferencesOrderedTest, TheOrderAndTheFirstEntry) {
    EXPECT_EQ(list.getOrder(), nullptr);
    EXPECT_TRUE(list.get("").isNil());
    list.set("b", qint32(2));
    list.set("a", qint32(1));
    list.set("c", qint32(3));
    list.set("_", "a\tb\tc");
    EXPECT_EQ(order(list), "a,b,c");
    EXPECT_EQ(list.get(""), Variant(qint32(1)));
    // The entries a and b stay in the table; naming only c in the order is enough to make its
    // value, 3, the first.
    list.set("_", "c");
    EXPECT_EQ(list.get(""), Variant(qint32(3)));
    EXPECT_FALSE(QFile::exists(file())); // no defaults, nothing written yet
}

TEST_F(PreferencesOrderedTest, LoadingFromAListBoxReplacesTheListAndSaves) {
    RecordingPrefsClient dropped;
    list.set("gone", "x");
    list.registerPrefClient(&dropped, "gone");
    list.loadFromListBox(Rows{{"In", "here"}, {"Out", "away"}, {"Lunch", "back at 2"}});
    EXPECT_EQ(order(list), "In,Out,Lunch");
    EXPECT_EQ(list.get("Lunch"), Variant("back at 2"));
    EXPECT_FALSE(list.defined("gone"));
    // The entry gone disappears without its client being told.
    EXPECT_TRUE(dropped.calls.empty());

    preferencesOrdered reread(folder.path(), "list");
    EXPECT_EQ(order(reread), "In,Out,Lunch");
    // Three rows and the "_" entry make 4.
    EXPECT_EQ(reread.len(), 4);

    list.loadFromListBox(Rows{});
    // An empty list box leaves no "_" entry either, so the file ends up empty.
    EXPECT_EQ(list.len(), 0);
    EXPECT_EQ(fileBytes(file()), QByteArray());
}

TEST_F(PreferencesOrderedTest, IncomingEntriesComeFirstThenTheOldOnesTheyLack) {
    RecordingPrefsClient two;
    list.set("1", "old one");
    list.set("2", "old two");
    list.set("_", "1\t2");
    list.registerPrefClient(&two, "2");

    aHash incoming;
    incoming.set("2", "new two");
    incoming.set("3", "new three");
    incoming.set("ignored", "not in the order");
    incoming.set("_", "2\t3");
    // The incoming order 2, 3 comes first, then the old keys it does not name, here 1, which gives
    // 2, 3, 1. A key with a value but no place in the incoming order is dropped.
    list.applyChanges(incoming);
    EXPECT_EQ(order(list), "2,3,1");
    EXPECT_EQ(list.get("2"), Variant("new two"));
    EXPECT_EQ(list.get("1"), Variant("old one"));
    EXPECT_FALSE(list.defined("ignored"));
    ASSERT_EQ(two.calls.size(), 1u);
    EXPECT_EQ(two.calls[0], (Call{"2", "new two", Variant()})); // the list was cleared first

    preferencesOrdered reread(folder.path(), "list");
    EXPECT_EQ(order(reread), "2,3,1");
}

TEST_F(PreferencesOrderedTest, IncomingListsWithoutOrderOrValues) {
    list.set("1", "one");
    list.set("_", "1");
    // Without an incoming order the list stays as it is, but it is still saved: the file did not
    // exist before this call.
    list.applyChanges(aHash());
    EXPECT_EQ(order(list), "1");
    EXPECT_EQ(list.get("1"), Variant("one"));
    EXPECT_EQ(fileBytes(file()), QByteArray("1\r\nsone\r\n_\r\ns1\r\n"));

    aHash incoming;
    // A key named in the order without a value still gets an entry, holding nil.
    incoming.set("_", "lost\t1");
    list.applyChanges(incoming);
    EXPECT_EQ(order(list), "lost,1");
    EXPECT_TRUE(list.defined("lost"));
    EXPECT_TRUE(list.get("lost").isNil());
    EXPECT_TRUE(list.get("1").isNil()); // named by the incoming order, so its value is taken
}

TEST_F(PreferencesOrderedTest, ASubclassesDefaultsReachANewList) {
    StatusChoices choices(folder.path());
    EXPECT_EQ(order(choices), "In,Out");
    // The defaults are written during opening, without a save by the test. A colour is stored as
    // its three parts in decimal, so Color{0, 128, 0} becomes c0.128.0.
    EXPECT_EQ(fileBytes(file("status list")),
              QByteArray("In\r\nc0.128.0\r\nOut\r\nc255.0.0\r\n_\r\nsIn\tOut\r\n"));
    EXPECT_EQ(choices.fileType(), "prefs");
}

} // namespace
} // namespace pax

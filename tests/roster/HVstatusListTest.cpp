/*
 * Pins how the status choices are kept: the bytes of the "status list" file, the defaults a start
 * adds, the rewrite from the editor's rows, and the merge of a table of changes. The key "_" holds
 * the offered names with tabs between them, so a name can be stored without being offered, as
 * Meeting is. open() builds the list anew from the same folder, so what is checked after it has
 * come through the file. The menus and the announcement client write to one journal, which shows
 * who was told first.
 */
#include "roster/HVstatusList.h"
#include "core/SerializableStuff.h"
#include "core/aHash.h"
#include "core/listUtilities.h"
#include "roster/HVstatus.h"
#include "settings/myFactory.h"
#include "storage/StorageFolders.h"
#include "tests/roster/RecordingStatusMenus.h"
#include "tests/support/RecordingPrefsClient.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/fileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pax {
namespace {

using testing::fileBytes;

constexpr Color kGreen{0, 255, 0};
constexpr Color kRed{255, 0, 0};
constexpr Color kBlue{0, 0, 255};
// No default has this colour, so yellow marks either a changed choice or, in the parsing cases, a
// colour left as it was.
constexpr Color kYellow{255, 255, 0};

// The editor's rows: each name with its colour as the tag of column 0 (none: no tag).
class ChoiceRows : public ListBox {
public:
    struct Row {
        QString name;
        std::optional<Color> color;
    };
    ChoiceRows(std::initializer_list<Row> rows) : m_rows(rows) {}
    qsizetype rowCount() const override { return qsizetype(m_rows.size()); }
    QString cellText(qsizetype row, int column) const override {
        return column == 0 ? m_rows.at(size_t(row)).name : QString();
    }
    Variant cellTag(qsizetype row, int column) const override {
        const auto& color = m_rows.at(size_t(row)).color;
        return column == 0 && color ? Variant(*color) : Variant();
    }

private:
    std::vector<Row> m_rows;
};

std::shared_ptr<HVstatus> choice(Color color) {
    return std::make_shared<HVstatus>(color);
}

class HVstatusListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before StorageFolders is asked below, so the data folder lies in this test's
        // temporary home.
        environment.set("HOME", home.path().toUtf8());
        environment.set("XDG_DATA_HOME", QDir(home.path()).filePath("data").toUtf8());
        environment.set("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8());
        // The list revives stored "ostatus." values through this creator, so it is registered
        // before the first open().
        HVstatus::registerCreator(*myFactory::registerFactory());
        dataFolder = StorageFolders().getFolderData();
        open();
    }
    void TearDown() override { SerializableStuff::resetSerializableFactories(); }

    // Opens the list as a start of the program does.
    void open() {
        // The old list goes before its client is replaced below, as the client is registered with
        // it by pointer.
        statusList.reset();
        statusList = std::make_unique<HVstatusList>(dataFolder, &menus);
        menus.list = statusList.get();
        announcements = std::make_unique<RecordingPrefsClient>("choices", &journal);
        statusList->registerPrefClient(announcements.get(), "choicesList");
    }
    QString order() const {
        const auto names = statusList->getOrder();
        // "(none)" means the order is missing, an empty text that it is there but offers nothing;
        // the last test depends on the difference.
        return names ? listUtilities::joinList(*names, ",") : QStringLiteral("(none)");
    }
    std::optional<Color> colorOf(const QString& name) const {
        const auto status = statusList->get(name).objectAs<HVstatus>();
        return status ? std::optional<Color>(status->theColor) : std::nullopt;
    }
    static aHash table(const QString& order,
                       std::initializer_list<std::pair<QString, Color>> choices) {
        aHash changes;
        for (const auto& [name, color] : choices) {
            changes.set(name, choice(color));
        }
        // A null order leaves "_" out, while "" would store an empty one.
        if (!order.isNull()) {
            changes.set("_", order);
        }
        return changes;
    }

    QTemporaryDir home;
    ScopedEnvironment environment;
    QString dataFolder;
    QStringList journal;
    RecordingStatusMenus menus{&journal};
    std::unique_ptr<HVstatusList> statusList;
    std::unique_ptr<RecordingPrefsClient> announcements;
};

TEST_F(HVstatusListTest, AChoiceIsStoredAsItsColourLine) {
    EXPECT_EQ(HVstatus(kGreen).serialize(), "c0.255.0\r\n");
    EXPECT_EQ(SerializableStuff::serializeToString(choice(kGreen)), "ostatus.c0.255.0\\n\r\n");

    const struct {
        const char* text;
        Color color;
    } cases[] = {
        {"c0.255.0\r\n", kGreen},
        {"c255.0.0\r\nc0.0.255\r\n", kRed}, // the first line only
        {"c0.255.0", kYellow},              // no line end: unchanged
        {"sGreen\r\n", kYellow},            // no colour: unchanged
        {"", kYellow},
    };
    for (const auto& c : cases) {
        HVstatus status(kYellow);
        // unserialize returns true even for text it takes nothing from; only the colour shows
        // whether a line was read.
        EXPECT_TRUE(status.unserialize(c.text)) << c.text;
        EXPECT_EQ(status.theColor, c.color) << c.text;
    }
    Variant revived;
    ASSERT_TRUE(SerializableStuff::typedStringToVariant(u"ostatus.c0.0.255\\n", revived));
    ASSERT_TRUE(revived.objectAs<HVstatus>());
    EXPECT_EQ(revived.objectAs<HVstatus>()->theColor, kBlue);
}

TEST_F(HVstatusListTest, AFirstStartWritesTheDefaultsAndOffersOnlyTheOrder) {
    // Each key line is followed by its value line: o starts an object, s a text. Meeting has its
    // entry but is missing from both order lines.
    EXPECT_EQ(fileBytes(QDir(dataFolder).filePath("status list")),
              "In\r\nostatus.c0.255.0\\n\r\n"
              "Out\r\nostatus.c255.0.0\\n\r\n"
              "Vacation\r\nostatus.c0.0.255\\n\r\n"
              "Meeting\r\nostatus.c0.0.0\\n\r\n"
              "_\r\nsIn\tOut\tVacation\r\n"
              "choicesList\r\nsIn;Out;Vacation\r\n");
    EXPECT_EQ(order(), "In,Out,Vacation");
    EXPECT_EQ(statusList->get(""), statusList->get("In")); // the first offered choice
    EXPECT_EQ(colorOf(""), kGreen);
    EXPECT_EQ(colorOf("Meeting"), Color{}); // stored, never offered
    EXPECT_EQ(colorOf("Lunch"), std::nullopt);

    // The editor drops a default and the next start brings it back as a key, not as a choice;
    // an empty editor list loses the order, and the next start restores the defaults' order.
    statusList->loadFromListBox(ChoiceRows{{"Out", kRed}, {"Vacation", kBlue}});
    open();
    EXPECT_EQ(order(), "Out,Vacation");
    // In is back with its default green, but "_" was in the file and stays Out,Vacation.
    EXPECT_EQ(colorOf("In"), kGreen);
    statusList->loadFromListBox(ChoiceRows{});
    EXPECT_EQ(fileBytes(QDir(dataFolder).filePath("status list")), "");
    open();
    EXPECT_EQ(order(), "In,Out,Vacation");
    EXPECT_TRUE(menus.rebuilds.isEmpty()); // the editor rebuilds the menus itself
}

TEST_F(HVstatusListTest, TheEditorsRowsCarryTheColoursInTheirTags) {
    statusList->loadFromListBox(ChoiceRows{{"Busy", kYellow}, {"In", kBlue}, {"Away", {}}});
    // The rows replace the whole table, so Out is gone until the next start adds it as a key.
    EXPECT_FALSE(statusList->defined("Out"));
    open();
    EXPECT_EQ(order(), "Busy,In,Away");
    EXPECT_EQ(colorOf("Busy"), kYellow);
    // The stored blue wins over the default green, since a start only adds defaults whose key is
    // missing.
    EXPECT_EQ(colorOf("In"), kBlue);
    EXPECT_EQ(colorOf("Away"), Color{});
}

TEST_F(HVstatusListTest, AMergedTableComesFirstAndTheOldChoicesFollow) {
    // The new names lead and the old order In,Out,Vacation follows without repeating In, which
    // takes the new blue.
    statusList->applyChanges(table("Busy\tIn", {{"Busy", kYellow}, {"In", kBlue}}));
    EXPECT_EQ(order(), "Busy,In,Out,Vacation");
    EXPECT_EQ(colorOf("In"), kBlue);
    EXPECT_EQ(colorOf("Out"), kRed);
    EXPECT_EQ(colorOf("Vacation"), kBlue);
    // Keys that neither order names are dropped by the merge.
    EXPECT_FALSE(statusList->defined("Meeting"));
    EXPECT_FALSE(statusList->defined("choicesList"));

    // The menus are rebuilt from the new order, then the change is announced.
    EXPECT_EQ(menus.rebuilds, QStringList{"Busy,In,Out,Vacation"});
    EXPECT_EQ(journal, (QStringList{"menus", "choices:choicesList"}));

    open();
    EXPECT_EQ(order(), "Busy,In,Out,Vacation");
    EXPECT_EQ(colorOf("Busy"), kYellow);
    EXPECT_TRUE(statusList->defined("Meeting")); // back as a key, still not offered
}

TEST_F(HVstatusListTest, TablesWithoutAnOrderMergedOrReplacing) {
    statusList->applyChanges(table(QString(), {{"In", kYellow}}));
    EXPECT_EQ(order(), "In,Out,Vacation");
    // Without "_" the table offers no name, so its yellow In is ignored and the old In stays
    // green.
    EXPECT_EQ(colorOf("In"), kGreen);

    statusList->clear(); // a replacing section
    statusList->applyChanges(table("Busy\tIn", {{"Busy", kYellow}, {"In", kBlue}}));
    EXPECT_EQ(order(), "Busy,In");
    EXPECT_FALSE(statusList->defined("Out"));

    statusList->clear();
    statusList->applyChanges(table(QString(), {{"In", kYellow}}));
    EXPECT_EQ(order(), "");
    EXPECT_EQ(menus.rebuilds.last(), "");
    open();
    // Here "_" is stored as an empty text, so the start does not restore the defaults' order as it
    // did after the empty editor list, where the key was gone.
    EXPECT_EQ(order(), ""); // an empty order is kept: nothing is offered
    EXPECT_TRUE(statusList->get("").isNil());
}

} // namespace
} // namespace pax

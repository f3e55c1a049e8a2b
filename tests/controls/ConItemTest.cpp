/*
 * These tests set up single entries through ConItem::Setup into one menu of the recording service,
 * then compare the calls it noted and the item state it kept with what each property should give.
 * The fixture owns what Setup works on besides the entry: the menu, the running menu number and
 * the list that collects submenus. Setup leaves earlier items in the menu, so a test that sets up
 * several entries in one fixture has to count positions itself. The last test needs no menu: it
 * draws an entry into an image and judges the pixels.
 */
#include "controls/ConItem.h"

#include "controls/HCMenu.h"
#include "tests/controls/RecordingMenuBackend.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace pax {
namespace {

using test::RecordingMenuBackend;

// One menu of the recording service that entries are set up into.
struct fixture {
    // Must stay declared before menu, whose initialiser already calls NewMenu on it.
    RecordingMenuBackend backend;
    MenuBackend::MenuRef menu = backend.NewMenu(1000, QStringLiteral("M"));
    qint32 counter = 1000;
    QList<std::shared_ptr<HCMenu>> menuList;

    // Clearing the calls first drops the NewMenu of the fixture and the calls of earlier entries,
    // so the checks see only what this one Setup did. Items already in the menu stay. The default
    // ownId of 1000 equals the id of the fixture's menu, which makes the entry one of the root
    // menu.
    void setUp(ConItem& entry, qint32 position = 1, bool useHelp = false, qint32 ownId = 1000) {
        backend.calls.clear();
        entry.Setup(backend, menu, position, counter, menuList, useHelp, ownId);
    }
    // Item numbers count from 1 as in the menu service, while the list counts from 0. The item is
    // returned as a copy, so a later setUp does not change it.
    RecordingMenuBackend::item item(int number) const {
        return backend.menus.at(menu).items.at(number - 1);
    }
};

TEST(ConItem, TextsAsTheMenuShowsThem) {
    const QString longText(300, QChar(u'w'));
    // An empty text is shown as one space, a text of 300 characters is cut to 255, and a dash, an
    // ampersand or markup passes through unchanged.
    const QList<std::pair<QString, QString>> rows = {
        {QString(), QStringLiteral(" ")},
        {QStringLiteral("-"), QStringLiteral("-")},
        {QStringLiteral("Away & <b>back</b>"), QStringLiteral("Away & <b>back</b>")},
        {longText, longText.left(255)},
    };
    for (const auto& [text, shown] : rows) {
        fixture f;
        ConItem entry(text);
        f.setUp(entry);
        EXPECT_EQ(f.item(1).text, shown);
    }
}

// The entry even carries a submenu, to show that hiding wins: no item is made and no menu number
// is used up, so the counter stays at 1000.
TEST(ConItem, AHiddenEntryMakesNoCall) {
    fixture f;
    ConItem hidden(QStringLiteral("x"));
    hidden.Visible = false;
    hidden.Hierarchical = true;
    hidden.HierMenu = std::make_shared<HCMenu>(f.backend);
    f.setUp(hidden);
    EXPECT_TRUE(f.backend.calls.isEmpty());
    EXPECT_EQ(f.counter, 1000);
}

TEST(ConItem, AFreshEntryMakesOnlyTheAlwaysSetCalls) {
    fixture f;
    ConItem entry(QStringLiteral("x"));
    f.setUp(entry);
    // Comparing the whole list fixes the order too, and fails as soon as a property left at its
    // default causes a call.
    EXPECT_EQ(f.backend.calls,
              QStringList({"AppendMenuItemText", "SetMenuItemIndent", "EnableMenuItemIcon"}));
}

TEST(ConItem, StyleBitsFromWordsAnywhereInTheText) {
    // The bits add up: bold 1 and shadow 16 give 17, italic 2 and underline 4 give 6. Case does
    // not matter, and the words need no space between them.
    const QList<std::pair<QString, int>> rows = {
        {QStringLiteral("Bold and SHADOW"), 17},
        {QStringLiteral("italicunderline"), 6},
        {QStringLiteral("Outline"), 8},
        {QStringLiteral("plain"), 0},
    };
    for (const auto& [style, bits] : rows) {
        SCOPED_TRACE(style.toStdString());
        fixture f;
        ConItem entry(QStringLiteral("x"));
        entry.Style = style;
        f.setUp(entry);
        EXPECT_EQ(f.item(1).style, bits);
        // A text without any style word leaves out the call altogether instead of setting style 0.
        EXPECT_EQ(f.backend.calls.contains("SetItemStyle"), bits != 0);
    }
}

TEST(ConItem, AColourEntryOnlyForAColourOtherThanTheSystems) {
    struct row {
        const char* name;
        QColor color;
        bool useHelp;
        qint32 ownId;
        bool expected;
        qint16 item;
    };
    // The item number in the colour entry is 3, the position, except in the root menu with help,
    // where it is 3 + 2 = 5. A submenu keeps 3 even with help, as its ownId 1001 is not the
    // root's.
    const QList<row> rows = {
        {"system's by default", QColor(), true, 1000, false, 0},
        {"equal to the system's", QColor(0, 0, 0), true, 1000, false, 0},
        {"blue differs, root with help", QColor(0, 0, 1), true, 1000, true, 5},
        {"root without help", QColor(0, 0, 1), false, 1000, true, 3},
        {"submenu with help", QColor(0, 0, 1), true, 1001, true, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fixture f;
        f.backend.systemTextColor = QColor(0, 0, 0);
        ConItem entry(QStringLiteral("x"));
        entry.FontColor = r.color;
        f.setUp(entry, 3, r.useHelp, r.ownId);
        ASSERT_EQ(f.backend.colorEntries.size(), r.expected ? 1 : 0);
        if (r.expected) {
            const auto& e = f.backend.colorEntries[0];
            EXPECT_EQ(e.menuId, r.ownId);
            EXPECT_EQ(e.item, r.item);
            // Each 8-bit channel is widened to 16 bits by multiplying it by 257, so blue 1 becomes
            // 257.
            EXPECT_EQ(e.blue, 257);
            EXPECT_EQ(e.red, 0);
        }
    }
    // The upper end of the widening: 255 * 257 = 65535, which is 0xFFFF.
    fixture f;
    ConItem white(QStringLiteral("x"));
    white.FontColor = QColor(255, 255, 255);
    f.setUp(white);
    EXPECT_EQ(f.backend.colorEntries.at(0).green, 0xFFFF);
}

TEST(ConItem, MarkIconFontAndKeyProperties) {
    fixture f;
    ConItem entry(QStringLiteral("x"));
    entry.Checked = true;
    // Mark and commandKey hold two characters each to show that only the first one reaches the
    // item.
    entry.Mark = QStringLiteral("*+");
    entry.IconID = 300;
    entry.IconEnabled = false;
    entry.Enabled = false;
    entry.Font = QStringLiteral("Courier");
    entry.commandKey = QStringLiteral("QZ");
    entry.commandKeyModifiers = 2;
    entry.IndentLevel = 3;
    f.setUp(entry);
    const auto it = f.item(1);
    EXPECT_TRUE(it.checked);
    EXPECT_EQ(it.mark, u'*');
    // The icon index is the IconID less 256: 300 - 256 = 44.
    EXPECT_EQ(it.icon, 44);
    EXPECT_FALSE(it.iconEnabled);
    EXPECT_FALSE(it.enabled);
    EXPECT_EQ(it.fontId, f.backend.GetFNum(QStringLiteral("Courier")));
    // The recording service numbers fonts from 1, so 0 would mean that the item never got a font.
    EXPECT_NE(it.fontId, 0);
    EXPECT_EQ(it.key, u'Q');
    EXPECT_EQ(it.modifiers, 2);
    EXPECT_EQ(it.indent, 3u);

    // A third icon kind shows no icon, yet the icon's state is still set; "System" sets no font.
    ConItem other(QStringLiteral("y"));
    other.IconID = 300;
    other.IconType = 2;
    other.IconEnabled = false;
    other.Font = QStringLiteral("SYSTEM");
    // Position 2, because the first entry's item is still in the menu.
    f.setUp(other, 2);
    EXPECT_FALSE(f.backend.calls.contains("SetItemIcon"));
    EXPECT_FALSE(f.backend.calls.contains("SetMenuItemIconHandle"));
    EXPECT_FALSE(f.backend.calls.contains("GetFNum"));
    EXPECT_TRUE(f.backend.calls.contains("DisableMenuItemIcon"));

    ConItem reference(QStringLiteral("z"));
    reference.IconID = 77;
    reference.IconType = 1;
    f.setUp(reference, 3);
    EXPECT_TRUE(f.backend.calls.contains("SetMenuItemIconHandle"));
    // An icon set by handle keeps its number, without the subtraction of 256 seen above.
    EXPECT_EQ(f.item(3).icon, 77);
}

TEST(ConItem, RelabellingIsOneShot) {
    fixture f;
    ConItem first(QStringLiteral("one"));
    // Relabelling writes to an item that exists, so one is put at position 1 first.
    f.setUp(first);
    ConItem entry(QStringLiteral("two"));
    entry.InhibitNewItem = true;
    // With InhibitNewItem set, this turns "one" into "two" and clears the flag. The same call
    // repeated then appends a second item.
    f.setUp(entry, 1);
    EXPECT_FALSE(entry.InhibitNewItem);
    f.setUp(entry, 1);
    QStringList texts;
    for (const auto& it : f.backend.menus.at(f.menu).items) {
        texts << it.text;
    }
    EXPECT_EQ(texts, QStringList({"two", "two"}));
}

// Numbers are given on the way down: sub takes 1001, inner 1002, and the counter ends at 1003.
// Both menus land in the list passed to Setup, outer one first, and sub's own HArray stays empty.
TEST(ConItem, ASubmenuWithItsOwnSubmenuJoinsTheGivenList) {
    fixture f;
    auto inner = std::make_shared<HCMenu>(f.backend);
    inner->Items << std::make_shared<ConItem>(QStringLiteral("deep"));
    auto sub = std::make_shared<HCMenu>(f.backend);
    auto link = std::make_shared<ConItem>(QStringLiteral("inner"));
    link->Hierarchical = true;
    link->HierMenu = inner;
    sub->Items << link;

    ConItem entry(QStringLiteral("sub"));
    entry.Hierarchical = true;
    entry.HierMenu = sub;
    entry.HierSelectable = true;
    f.setUp(entry);

    EXPECT_EQ(sub->LastMenu, 1001);
    EXPECT_EQ(inner->LastMenu, 1002);
    EXPECT_EQ(f.counter, 1003);
    ASSERT_EQ(f.menuList.size(), 2);
    EXPECT_EQ(f.menuList[0], sub);
    EXPECT_EQ(f.menuList[1], inner);
    EXPECT_TRUE(sub->HArray.isEmpty());
    EXPECT_EQ(f.item(1).submenuId, 1001);
    EXPECT_EQ(f.item(1).attributes, 4u);

    // Without a submenu the entry is an ordinary one.
    ConItem lone(QStringLiteral("lone"));
    // Hierarchical alone is not enough: with HierMenu null no submenu id is set.
    lone.Hierarchical = true;
    f.setUp(lone, 2);
    EXPECT_EQ(f.item(2).submenuId, 0);
}

// The columns of the image that hold ink (any pixel darker than white).
QList<int> inkedColumns(const QImage& image) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // The break lists a column once at its first dark pixel, so the result rises from left
            // to right and first() is the left edge of the ink. The limit of 250 ignores almost
            // white pixels.
            if (qGray(image.pixel(x, y)) < 250) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

TEST(ConItem, DrawingLeavesTheMarkColumnEmptyAndDimsADisabledEntry) {
    QImage image(200, 30, QImage::Format_RGB32);
    ConItem entry(QStringLiteral("WWW"));
    entry.FontColor = Qt::black;
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter g(&image);
            entry.DrawInto(g, 10, 0, 12, true, enabled);
        }
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPointSize(12);
        // The text should start after the width of the mark plus 5 pixels, measured in the 12
        // point system font so that the expectation follows the machine's fonts. The check below
        // allows one pixel less.
        const int markWidth = QFontMetrics(system).horizontalAdvance(entry.Mark) + 5;
        const QList<int> columns = inkedColumns(image);
        ASSERT_FALSE(columns.isEmpty());
        EXPECT_GE(columns.first(), 10 + markWidth - 1);

        int darkest = 255;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
            }
        }
        // The two limits leave a gap: enabled text must reach below grey 60, disabled text must
        // not get darker than 110.
        if (enabled) {
            EXPECT_LT(darkest, 60);
        } else {
            EXPECT_GE(darkest, 110);
        }
    }
}

} // namespace
} // namespace pax

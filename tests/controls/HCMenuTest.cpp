/*
 * These tests drive HCMenu::Open from end to end against the recording service. An answer is
 * queued first, Open then builds the menu tree, shows it, takes the answer and removes what it
 * built, and the test reads the returned menu, SelectedItem and the recorded show. Since the built
 * menus are gone by the time Open returns, their contents are checked in the copy kept with each
 * show. Further tests cover failures on the way, the ready-made font and style menus, and changes
 * to all entries at once.
 */
#include "controls/HCMenu.h"

#include "core/Exceptions.h"
#include "tests/controls/RecordingMenuBackend.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace pax {
namespace {

using test::RecordingMenuBackend;

std::shared_ptr<HCMenu> menuOf(MenuBackend& backend, const QStringList& texts) {
    auto menu = std::make_shared<HCMenu>(backend);
    for (const QString& text : texts) {
        menu->Items.append(std::make_shared<ConItem>(text));
    }
    return menu;
}

// Sets both the flag and the submenu, as an entry with only Hierarchical set is treated as an
// ordinary one.
std::shared_ptr<ConItem> opening(const std::shared_ptr<HCMenu>& submenu, const QString& text) {
    auto entry = std::make_shared<ConItem>(text);
    entry->Hierarchical = true;
    entry->HierMenu = submenu;
    return entry;
}

// The tree of the numbering example: root {a, b → s1, c → s2}, s1 {d → s1a}, s1a {e}, s2 {f}.
struct tree {
    // All four menus are created before they are linked, because the linking entries need their
    // targets. Root already holds "a", so "b" and "c" become its items 2 and 3.
    explicit tree(MenuBackend& backend)
        : root(menuOf(backend, {QStringLiteral("a")})), s1(menuOf(backend, {})),
          s1a(menuOf(backend, {QStringLiteral("e")})), s2(menuOf(backend, {QStringLiteral("f")})) {
        root->Items << opening(s1, QStringLiteral("b")) << opening(s2, QStringLiteral("c"));
        s1->Items << opening(s1a, QStringLiteral("d"));
    }
    QList<std::shared_ptr<HCMenu>> all() const { return {root, s1, s1a, s2}; }
    std::shared_ptr<HCMenu> root, s1, s1a, s2;
};

// The state a menu has outside a show: numbering back at 1000, MenuNum 0 and no submenus
// collected.
void expectIdle(const QList<std::shared_ptr<HCMenu>>& menus) {
    for (const auto& menu : menus) {
        EXPECT_EQ(menu->LastMenu, 1000);
        EXPECT_EQ(menu->MenuNum, 0u);
        EXPECT_TRUE(menu->HArray.isEmpty());
    }
}

TEST(HCMenu, AHiddenEntryTakesNoPositionAndTheChoiceNamesItsIndex) {
    RecordingMenuBackend backend;
    auto menu = menuOf(backend, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // With B hidden, A and C become items 1 and 2. Choosing item 2 must therefore give index 2 in
    // Items, that of C, and not index 1.
    menu->Items[1]->Visible = false;
    // Answers are used up in order, one for each show: the first Open gets the choice, the second
    // the dismissal.
    backend.choose(1000, 2);
    backend.dismiss();

    EXPECT_EQ(menu->Open(10, 20), menu.get());
    EXPECT_EQ(menu->SelectedItem, 2);
    ASSERT_EQ(backend.shows.size(), 1);
    EXPECT_EQ(backend.shows[0].texts(), QStringList({"A", "C"}));
    EXPECT_EQ(backend.shows[0].popUpItem, 1);
    EXPECT_FALSE(backend.arrowCursor);

    // The next Open puts the last choice's item number at the point.
    EXPECT_EQ(menu->Open(10, 20), nullptr);
    EXPECT_EQ(backend.shows[1].popUpItem, 3);
    // A dismissal returns null and leaves the earlier choice in place.
    EXPECT_EQ(menu->SelectedItem, 2);
}

TEST(HCMenu, ATreeIsNumberedDepthFirstAndRemovedAfterOpen) {
    RecordingMenuBackend backend;
    tree t(backend);
    // 1002 is s1a, two levels down. Open returns the menu that holds the chosen entry, and only
    // that menu's SelectedItem tells the entry.
    backend.choose(1002, 1);

    EXPECT_EQ(t.root->Open(0, 0), t.s1a.get());
    EXPECT_EQ(t.s1a->SelectedItem, 0);
    EXPECT_EQ(t.root->SelectedItem, 0);

    const RecordingMenuBackend::shown& shown = backend.shows.at(0);
    QList<qint16> ids;
    // The map is ordered by menu reference, and references rise with each NewMenu, so the ids come
    // out in the order in which the menus were created.
    for (const auto& [ref, m] : shown.menus) {
        ids << m.id;
        EXPECT_TRUE(m.inserted);
    }
    // s1 takes 1001 and s1a inside it 1002. The counter then stands at 1003, as after a nested
    // setup, and s2 gets the next number, 1004.
    EXPECT_EQ(ids, QList<qint16>({1000, 1001, 1002, 1004}));
    EXPECT_EQ(shown.byId(1000)->items[1].submenuId, 1001);
    EXPECT_EQ(shown.byId(1000)->items[2].submenuId, 1004);
    EXPECT_EQ(shown.byId(1001)->items[0].submenuId, 1002);
    EXPECT_EQ(shown.byId(1000)->title, "M");

    EXPECT_TRUE(backend.menus.empty());
    // One disposal for each of the four menus, so none is removed twice.
    EXPECT_EQ(backend.calls.count("DisposeMenu"), 4);
    expectIdle(t.all());
}

TEST(HCMenu, WhatOpenReturns) {
    struct row {
        const char* name;
        bool useHelp;
        bool secondDisabled;
        // Queues the answer on the backend and has to run before Open.
        std::function<void(RecordingMenuBackend&)> answer;
        bool returnsRoot;
        qint32 selectedAfter;
    };
    // SelectedItem starts at 1, so a 1 afterwards means either no change or a choice of the second
    // entry; the returned menu tells which. The rows that choose item 1 show the change to index
    // 0. Help returns the root with -1. A disabled entry and a menu id that was not built count as
    // no choice.
    const QList<row> rows = {
        {"dismissed", false, false, [](auto& b) { b.dismiss(); }, false, 1},
        {"enabled", false, false, [](auto& b) { b.choose(1000, 2); }, true, 1},
        {"disabled", false, true, [](auto& b) { b.choose(1000, 2); }, false, 1},
        {"first", false, false, [](auto& b) { b.chooseText("x"); }, true, 0},
        {"help", true, false, [](auto& b) { b.chooseHelp(); }, true, -1},
        {"contextual item", true, false, [](auto& b) { b.choose(1000, 1); }, true, 0},
        {"contextual dismissed", true, false, [](auto& b) { b.dismiss(); }, false, 1},
        {"unknown menu", false, false, [](auto& b) { b.choose(1003, 1); }, false, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        RecordingMenuBackend backend;
        auto menu = menuOf(backend, {QStringLiteral("x"), QStringLiteral("y")});
        menu->UseHelp = r.useHelp;
        menu->HelpString = QStringLiteral("About this");
        menu->SelectedItem = 1;
        menu->Items[1]->Enabled = !r.secondDisabled;
        r.answer(backend);

        EXPECT_EQ(menu->Open(5, 5), r.returnsRoot ? menu.get() : nullptr);
        EXPECT_EQ(menu->SelectedItem, r.selectedAfter);
        // UseHelp decides which form of show is called, and the help text goes along only with the
        // contextual one.
        EXPECT_EQ(backend.shows.at(0).contextual, r.useHelp);
        EXPECT_EQ(backend.shows.at(0).helpText, r.useHelp ? "About this" : "");
        EXPECT_TRUE(backend.menus.empty());
    }
}

TEST(HCMenu, PlacementsRelativeToThePoint) {
    struct row {
        qint32 placement;
        qint32 entries;
        qint32 selected;
        QPoint expected;
    };
    // Each entry is 30 px high and the menu 150 px wide; opened at (300, 400).
    const QList<row> rows = {
        {0, 4, 0, {300, 400}}, {1, 4, 0, {150, 400}}, {2, 4, 0, {300, 280}},
        {3, 4, 2, {150, 340}}, {3, 0, 2, {150, 400}}, // nothing to divide by: no share added
        {7, 4, 0, {300, 400}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.placement << " with " << r.entries << " entries");
        RecordingMenuBackend backend;
        backend.itemHeight = 30;
        backend.menuWidth = 150;
        auto menu = menuOf(backend, {});
        for (qint32 i = 0; i < r.entries; ++i) {
            menu->Items.append(std::make_shared<ConItem>(QString::number(i)));
        }
        menu->MousePlacement = r.placement;
        menu->SelectedItem = r.selected;
        // The sizes set above have to be in place by now, since the position is worked out from
        // them during Open.
        menu->Open(300, 400);
        EXPECT_EQ(backend.shows.at(0).at, r.expected);
    }
}

TEST(HCMenu, TheMenuFontAndMarkColumn) {
    RecordingMenuBackend backend;
    // An unusual size, so that a 13 in the record can only have come from the system font size. A
    // FontSize of its own, 9 below, takes its place.
    backend.systemFontSize = 13;
    auto menu = menuOf(backend, {QStringLiteral("x")});
    menu->Open(0, 0);
    menu->SpaceForMark = false;
    menu->FontSize = 9;
    menu->Open(0, 0);

    // Each Open builds its menu anew and each show keeps its own copy, so the later settings do
    // not alter the first record.
    const auto& first = backend.shows.at(0).menus.begin()->second;
    const auto& second = backend.shows.at(1).menus.begin()->second;
    EXPECT_FALSE(first.excludesMarkColumn);
    EXPECT_EQ(first.fontId, 0);
    EXPECT_EQ(first.fontSize, 13);
    EXPECT_TRUE(second.excludesMarkColumn);
    EXPECT_EQ(second.fontSize, 9);
}

// A menu service that fails while the menu is shown.
class failingShowBackend : public RecordingMenuBackend {
public:
    // Throws before anything is recorded, at a moment when the whole tree has been built.
    qint32 PopUpMenuSelect(MenuRef, qint16, qint16, qint16) override {
        throw std::runtime_error("gone");
    }
};

// Failing at either stage must leave the same result as a normal end: no built menu left over, the
// arrow cursor taken back and every HCMenu idle again. The exception itself still reaches the
// caller.
TEST(HCMenu, AnExceptionStillRemovesEveryBuiltMenu) {
    {
        SCOPED_TRACE("while a submenu is built");
        RecordingMenuBackend backend;
        tree t(backend);
        // The null entry sits in the innermost menu, so building stops while its parents are half
        // done.
        t.s1a->Items.append(nullptr);
        EXPECT_THROW(t.root->Open(0, 0), NilObjectException);
        EXPECT_TRUE(backend.menus.empty());
        EXPECT_FALSE(backend.arrowCursor);
        expectIdle(t.all());
    }
    {
        SCOPED_TRACE("while the tree is shown");
        failingShowBackend backend;
        tree t(backend);
        EXPECT_THROW(t.root->Open(0, 0), std::runtime_error);
        EXPECT_TRUE(backend.menus.empty());
        EXPECT_FALSE(backend.arrowCursor);
        expectIdle(t.all());
    }
}

TEST(HCMenu, FontAndStyleMenusReplaceTheEntries) {
    RecordingMenuBackend backend;
    // Ten old entries, so that appending instead of replacing would show in the count.
    auto menu = menuOf(backend, QStringList(10, QStringLiteral("old")));
    menu->MakeFontMenu(true);
    // Asks the same font database for the expected names, so the test depends on no particular
    // font.
    const QStringList families = QFontDatabase::families();
    ASSERT_EQ(menu->Items.size(), families.size());
    for (qsizetype i = 0; i < families.size(); ++i) {
        EXPECT_EQ(menu->Items[i]->Text, families[i]);
        EXPECT_EQ(menu->Items[i]->Font, families[i]);
    }

    menu->MakeStyleMenu(true);
    QStringList texts, styles;
    for (const auto& entry : menu->Items) {
        texts << entry->Text;
        styles << entry->Style;
    }
    EXPECT_EQ(texts, QStringList({"Plain", "Bold", "Italic", "Underline", "Outline", "Shadow"}));
    EXPECT_EQ(styles, QStringList({"", "Bold", "Italic", "Underline", "Outline", "Shadow"}));
    // Without the flag the same entries are made, but they do not carry the style they name.
    menu->MakeStyleMenu(false);
    EXPECT_TRUE(menu->Items[1]->Style.isEmpty());
}

TEST(HCMenu, BulkChangesTouchOnlyTheOwnEntries) {
    RecordingMenuBackend backend;
    tree t(backend);
    // Every entry of the tree is checked, so a change that reached into the submenus would be
    // noticed in s1.
    for (const auto& menu : t.all()) {
        for (const auto& entry : menu->Items) {
            entry->Checked = true;
        }
    }
    t.root->UncheckAll();
    t.root->SetAllEnabled(false);
    for (const auto& entry : t.root->Items) {
        EXPECT_FALSE(entry->Checked);
        EXPECT_FALSE(entry->Enabled);
    }
    EXPECT_TRUE(t.s1->Items[0]->Checked);
    EXPECT_TRUE(t.s1->Items[0]->Enabled);
    t.root->RemoveAll();
    EXPECT_TRUE(t.root->Items.isEmpty());
}

// Re-applies its entries' properties while it is shown, after changing their texts.
class relabellingMenu : public HCMenu {
public:
    using HCMenu::HCMenu;
    // Runs inside Open, after the menu is built and before it is shown, which is when reapplying
    // has items to work on.
    HCMenu* ShowMenu(qint32 x, qint32 y, QWidget* window) override {
        for (const auto& entry : Items) {
            entry->Text += QStringLiteral("!");
        }
        AssertMenuItemProperties(*this);
        return HCMenu::ShowMenu(x, y, window);
    }
};

TEST(HCMenu, ReapplyingPropertiesRelabelsWithoutAddingItems) {
    RecordingMenuBackend backend;
    auto menu = std::make_shared<relabellingMenu>(backend);
    menu->Items << std::make_shared<ConItem>(QStringLiteral("a"))
                << std::make_shared<ConItem>(QStringLiteral("b"))
                << std::make_shared<ConItem>(QStringLiteral("c"));
    menu->Items[1]->Visible = false;
    menu->Open(0, 0);
    // Two items and not four: the existing ones were relabelled. The hidden "b" still has no item,
    // although its text changed as well.
    EXPECT_EQ(backend.shows.at(0).texts(), QStringList({"a!", "c!"}));
    for (const auto& entry : menu->Items) {
        EXPECT_FALSE(entry->InhibitNewItem);
    }

    // A menu without entries causes no call at all.
    HCMenu empty(backend);
    const qsizetype callsBefore = backend.calls.size();
    menu->AssertMenuItemProperties(empty);
    EXPECT_EQ(backend.calls.size(), callsBefore);
}

} // namespace
} // namespace pax

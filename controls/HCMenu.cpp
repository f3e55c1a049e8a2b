/*
 * Builds a tree of menus in the menu service, shows it and takes it down again within one Open.
 * MakeMe creates a menu and setUpEntries fills it; an entry with a submenu calls back into
 * BuildHierOrder, so ids and lists grow along the recursion until the root's HArray holds the
 * whole built tree. ShowMenu looks up the chosen id in that list, which is why the clean-up must
 * come after it. The choice outlives the clean-up in SelectedItem, and openGuard also removes the
 * menus when an exception cuts the run short.
 */
#include "controls/HCMenu.h"

#include "core/Exceptions.h"

#include <QFontDatabase>

#include <functional>
#include <unordered_set>

namespace pax {

namespace {

constexpr qint32 kFirstMenuId = 1000;

// Removes from the menu service every menu of a tree that is still built: the clean-up of Open
// covers the root's list, and a walk of the entries finds what an exception left in a
// submenu's own list before it reached the root's.
class openGuard {
public:
    openGuard(HCMenu& root, std::function<void(qint32)> cleanup)
        : m_root(root), m_cleanup(std::move(cleanup)) {}
    ~openGuard() {
        try {
            finish();
        } catch (...) {
            // Nothing can be reported from here; the menus are gone as far as they can be.
        }
    }
    openGuard(const openGuard&) = delete;
    openGuard& operator=(const openGuard&) = delete;

    void cursorSet() { m_cursorSet = true; }

    void finish() {
        if (m_done) {
            return;
        }
        // Set before the work, so that when a step below throws, the destructor does not start it
        // over.
        m_done = true;
        if (m_cursorSet) {
            m_root.backend().clearCursor();
        }
        m_cleanup(qint32(m_root.HArray.size()) - 1);
        std::unordered_set<HCMenu*> seen;
        sweep(m_root, seen);
    }

private:
    void sweep(HCMenu& menu, std::unordered_set<HCMenu*>& seen) {
        // Each menu is handled once, which ends the walk where a menu lists itself or its entries
        // lead back to it.
        if (!seen.insert(&menu).second) {
            return;
        }
        // MenuNum 0 marks a menu that Cleanup has already removed or that was not built.
        if (menu.MenuNum != 0) {
            menu.backend().DeleteMenu(qint16(menu.LastMenu));
            menu.backend().DisposeMenu(menu.MenuNum);
            menu.MenuNum = 0;
            menu.LastMenu = kFirstMenuId;
        }
        const QList<std::shared_ptr<HCMenu>> below = menu.HArray;
        menu.HArray.clear();
        for (const auto& other : below) {
            if (other) {
                sweep(*other, seen);
            }
        }
        for (const auto& entry : menu.Items) {
            if (entry && entry->HierMenu) {
                sweep(*entry->HierMenu, seen);
            }
        }
    }

    HCMenu& m_root;
    std::function<void(qint32)> m_cleanup;
    bool m_cursorSet = false;
    bool m_done = false;
};

} // namespace

HCMenu::HCMenu(MenuBackend& backend) : HCMenu(backend, QStringLiteral("M")) {}

HCMenu::HCMenu(MenuBackend& backend, const QString& title) : Title(title), m_backend(&backend) {
    FontSize = backend.sysFontSize();
}

HCMenu* HCMenu::Open(qint32 x, qint32 y, QWidget* window) {
    openGuard guard(*this, [this](qint32 lastIndex) { Cleanup(lastIndex); });
    MakeMe();
    backend().setArrowCursor();
    guard.cursorSet();
    HCMenu* result = ShowMenu(x, y, window);
    // Called here and not left to the destructor, so that a failing removal reaches the caller
    // instead of being swallowed. A submenu in result outlives the emptied list because its
    // entry's HierMenu still holds it.
    guard.finish();
    if (result == nullptr || result->SelectedItem == -1) {
        return result;
    }
    const qint32 index = result->SelectedItem;
    if (index < 0 || index >= result->Items.size() || !result->Items[index] ||
        !result->Items[index]->Enabled) {
        return nullptr;
    }
    return result;
}

HCMenu* HCMenu::Open(qint32 x, qint32 y) {
    return Open(x, y, nullptr);
}

void HCMenu::BuildHierOrder(qint32& idCounter) {
    idCounter += 1;
    LastMenu = idCounter;
    MakeMe();
    // Ids rise in the order the menus are listed, so the last one has the highest. From a counter
    // of 1000 this menu becomes 1001 and a submenu inside it 1002; the counter then goes to 1003,
    // and the next sibling gets 1004.
    idCounter = HArray.last()->LastMenu + 1;
}

void HCMenu::MakeFontMenu(bool showInFont) {
    const QStringList families = QFontDatabase::families();
    Items.clear();
    Items.reserve(families.size());
    for (const QString& family : families) {
        auto entry = std::make_shared<ConItem>(family);
        if (showInFont) {
            entry->Font = family;
        }
        Items.append(entry);
    }
}

void HCMenu::MakeStyleMenu(bool showInStyle) {
    static const QStringList names = {QStringLiteral("Plain"),   QStringLiteral("Bold"),
                                      QStringLiteral("Italic"),  QStringLiteral("Underline"),
                                      QStringLiteral("Outline"), QStringLiteral("Shadow")};
    Items.clear();
    for (const QString& name : names) {
        auto entry = std::make_shared<ConItem>(name);
        // The names serve as Style words too, since ConItem matches them without regard to case;
        // Plain stays without one.
        if (showInStyle && name != names.first()) {
            entry->Style = name;
        }
        Items.append(entry);
    }
}

void HCMenu::UncheckAll() {
    for (const auto& entry : Items) {
        if (entry) {
            entry->Checked = false;
        }
    }
}

void HCMenu::SetAllEnabled(bool enabled) {
    for (const auto& entry : Items) {
        if (entry) {
            entry->Enabled = enabled;
        }
    }
}

void HCMenu::RemoveAll() {
    Items.clear();
}

void HCMenu::AssertMenuItemProperties(HCMenu& menu) {
    if (menu.Items.isEmpty()) {
        return;
    }
    // The flag is set on the entries of menu, while setUpEntries goes through this menu's own, so
    // items are re-labelled instead of appended when menu is this menu itself.
    setUpEntries([&menu](qsizetype index) {
        if (index < menu.Items.size() && menu.Items[index]) {
            menu.Items[index]->InhibitNewItem = true;
        }
    });
}

void HCMenu::MakeMe() {
    MenuNum = backend().NewMenu(qint16(LastMenu), QStringLiteral("M"));
    backend().InsertMenu(MenuNum, -1);
    if (!SpaceForMark) {
        backend().SetMenuExcludesMarkColumn(MenuNum, true);
    }
    backend().SetMenuFont(MenuNum, 0, quint16(FontSize));
    setUpEntries({});
}

void HCMenu::setUpEntries(const std::function<void(qsizetype)>& beforeEach) {
    HArray.clear();
    // This menu comes first, so the list is not empty when BuildHierOrder reads its last element.
    HArray.append(self());
    qint32 idCounter = LastMenu;
    qint32 hidden = 0;
    for (qsizetype i = 0; i < Items.size(); ++i) {
        const std::shared_ptr<ConItem> entry = Items[i];
        if (!entry) {
            throw NilObjectException("a menu entry is nil");
        }
        if (!entry->Visible) {
            ++hidden;
            continue;
        }
        if (beforeEach) {
            beforeEach(i);
        }
        // Hidden entries are taken off the position: with the second of three hidden, the third
        // has i = 2 and lands at 2 + 1 - 1 = 2.
        entry->Setup(backend(), MenuNum, qint32(i) + 1 - hidden, idCounter, HArray, UseHelp,
                     LastMenu);
    }
}

std::shared_ptr<HCMenu> HCMenu::self() {
    if (std::shared_ptr<HCMenu> owned = weak_from_this().lock()) {
        return owned;
    }
    // A menu that is not shared (one on the stack) is listed without being owned by the list.
    return std::shared_ptr<HCMenu>(std::shared_ptr<HCMenu>(), this);
}

void HCMenu::Cleanup(qint32 lastIndex) {
    for (qint32 i = 0; i <= lastIndex && i < HArray.size(); ++i) {
        const std::shared_ptr<HCMenu> menu = HArray[i];
        if (menu) {
            // The removal needs the id, so it is reset only afterwards; MenuNum 0 then makes the
            // guard's sweep pass this menu by.
            backend().DeleteMenu(qint16(menu->LastMenu));
            backend().DisposeMenu(menu->MenuNum);
            menu->LastMenu = kFirstMenuId;
            menu->MenuNum = 0;
        }
        HArray[i] = nullptr;
    }
    HArray.clear();
}

// Turns an index among the visible entries into one in Items. The increment comes before the
// comparison so that the loop cannot stop on a hidden entry: with the second of three hidden,
// choice 1 becomes 2 at i = 1, and the loop ends at i = 2.
void HCMenu::OffsetToVisible(HCMenu& menu) {
    for (qsizetype i = 0; i < menu.Items.size(); ++i) {
        if (menu.Items[i] && !menu.Items[i]->Visible) {
            menu.SelectedItem += 1;
        }
        if (i == menu.SelectedItem) {
            break;
        }
    }
}

QPoint HCMenu::placedAt(qint32 x, qint32 y, qint32 width, qint32 height) const {
    qint32 h = x;
    qint32 v = y;
    switch (MousePlacement) {
    case 1:
        h = x - width;
        break;
    case 2:
        v = y - height;
        break;
    case 3:
        h = x - width;
        v = y - height;
        // A menu without entries has no share to move by.
        if (!Items.isEmpty()) {
            // Moves down by the share of the entries before SelectedItem: a height of 100, 5
            // entries and SelectedItem 2 add 40, so y = 300 gives 200 + 40 = 240.
            v += qint32(SelectedItem * (double(height) / double(Items.size())));
        }
        break;
    default:
        break;
    }
    return {h, v};
}

HCMenu* HCMenu::ShowMenu(qint32 x, qint32 y, QWidget*) {
    backend().CalcMenuSize(MenuNum);
    const QPoint at =
        placedAt(x, y, backend().GetMenuWidth(MenuNum), backend().GetMenuHeight(MenuNum));
    qint16 menuId = 0;
    quint16 itemNumber = 0;
    if (!UseHelp) {
        const qint32 chosen = backend().PopUpMenuSelect(MenuNum, qint16(at.y()), qint16(at.x()),
                                                        qint16(SelectedItem + 1));
        // The high half is the menu id and the low half the 1-based item: 0x03E90002 is item 2 of
        // menu 1001.
        menuId = qint16(quint32(chosen) >> 16);
        itemNumber = quint16(quint32(chosen) & 0xFFFF);
    } else {
        const MenuBackend::contextualChoice choice =
            backend().ContextualMenuSelect(MenuNum, at, HelpString);
        if (choice.selectionType == 3) {
            SelectedItem = -1;
            return this;
        }
        if (choice.selectionType == 1) {
            menuId = choice.menuId;
            itemNumber = choice.item;
        }
    }
    if (menuId == 0) {
        return nullptr;
    }
    for (const auto& menu : HArray) {
        if (menu && menu->LastMenu == menuId) {
            menu->SelectedItem = qint32(itemNumber) - 1;
            OffsetToVisible(*menu);
            return menu.get();
        }
    }
    return nullptr;
}

} // namespace pax

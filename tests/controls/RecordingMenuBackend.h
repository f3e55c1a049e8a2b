/*
 * Stands in for the menu service: building calls change plain records of menus and items, and most
 * are noted by name in calls. A show copies the built menus into shows, runs whileShown if set,
 * and then takes the next scripted answer, which it returns in the form the real call would have.
 * Menus are stored by reference, while items, answers and results name them by menu id, so the two
 * must not be mixed. Calls for an unknown menu or item are noted but change no stored menu.
 */
#pragma once

#include "controls/MenuBackend.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <utility>

namespace pax::test {

// A menu service that records what is built and answers each show from a script: the next
// answer in the queue, or a dismissal when the queue is empty. Sizes: menuWidth (100 px) wide,
// itemHeight (20 px) per item.
class RecordingMenuBackend : public MenuBackend {
public:
    // The defaults describe an item just appended. A value that differs from them shows that the
    // matching call was made.
    struct item {
        QString text;
        bool enabled = true;
        bool checked = false;
        char16_t mark = 0;
        quint32 indent = 0;
        quint8 style = 0;
        qint16 icon = 0;
        bool iconEnabled = true;
        qint16 fontId = 0;
        char16_t key = 0;
        quint8 modifiers = 0;
        qint16 submenuId = 0;
        quint32 attributes = 0;
    };
    struct menu {
        qint16 id = 0;
        QString title;
        bool inserted = false;
        bool excludesMarkColumn = false;
        // Starts at -1, since 0 is a font id that callers do set.
        qint16 fontId = -1;
        quint16 fontSize = 0;
        QList<item> items;
    };
    // One show: where, which form, and the built menus as they were at that moment.
    struct shown {
        qint16 menuId = 0;
        QPoint at;
        qint16 popUpItem = 0;
        bool contextual = false;
        QString helpText;
        // A copy and not a reference, so it stays readable after DisposeMenu has erased the
        // originals.
        std::map<MenuRef, menu> menus;
        // The texts of the shown menu's items, in order.
        QStringList texts() const;
        // The pointer leads into this record's own menus and lives as long as the record. Null
        // when no menu has that id.
        const menu* byId(qint16 id) const;
    };
    // The kind decides which fields count: item uses menuId and item, text uses text, and the
    // other two use none. A default answer is a dismissal.
    struct answer {
        enum class kind { dismiss, item, text, help } what = kind::dismiss;
        qint16 menuId = 0;
        quint16 item = 0;
        QString text;
    };

    // Queue the answer of a later show.
    void dismiss() { answers.push_back({}); }
    // The numbers are passed on unchecked, so a test can also name a menu that was never built.
    void choose(qint16 menuId, quint16 itemNumber) {
        answers.push_back({answer::kind::item, menuId, itemNumber, QString()});
    }
    // The first item of that text in any built menu, by its menu id and number.
    void chooseText(const QString& text) { answers.push_back({answer::kind::text, 0, 0, text}); }
    void chooseHelp() { answers.push_back({answer::kind::help, 0, 0, {}}); }

    std::deque<answer> answers;
    // Runs while a menu is shown, before its answer: what the rest of the program does meanwhile.
    std::function<void()> whileShown;
    QList<shown> shows;
    QList<colorEntry> colorEntries;
    QStringList calls;             // every call by its name, in order
    std::map<MenuRef, menu> menus; // the built menus not yet disposed of
    qint32 systemFontSize = 12;
    QColor systemTextColor = Qt::black;
    bool arrowCursor = false;
    qint16 itemHeight = 20;
    qint16 menuWidth = 100;

    MenuRef NewMenu(qint16 menuId, const QString& title) override;
    void InsertMenu(MenuRef m, qint16 beforeId) override;
    void SetMenuExcludesMarkColumn(MenuRef m, bool excludes) override;
    void SetMenuFont(MenuRef m, qint16 fontId, quint16 size) override;
    void CalcMenuSize(MenuRef m) override;
    qint16 GetMenuWidth(MenuRef m) override;
    qint16 GetMenuHeight(MenuRef m) override;
    qint32 PopUpMenuSelect(MenuRef m, qint16 top, qint16 left, qint16 popUpItem) override;
    contextualChoice ContextualMenuSelect(MenuRef m, QPoint globalAt,
                                          const QString& helpText) override;
    void DeleteMenu(qint16 menuId) override;
    void DisposeMenu(MenuRef m) override;
    qint32 sysFontSize() override { return systemFontSize; }
    QColor textColor() override { return systemTextColor; }
    void setArrowCursor() override;
    void clearCursor() override;

    void AppendMenuItemText(MenuRef m, const QString& text) override;
    void SetMenuItemText(MenuRef m, quint16 i, const QString& text) override;
    void SetMenuItemIndent(MenuRef m, quint16 i, quint32 level) override;
    void CheckMenuItem(MenuRef m, quint16 i, bool checked) override;
    void SetItemMark(MenuRef m, quint16 i, char16_t mark) override;
    void SetItemIcon(MenuRef m, quint16 i, qint16 iconIndex) override;
    void SetMenuItemIconHandle(MenuRef m, quint16 i, quint8 iconType, quintptr handle) override;
    void SetItemStyle(MenuRef m, quint16 i, quint8 style) override;
    void SetMCEntries(const colorEntry& entry) override;
    void DisableMenuItem(MenuRef m, quint16 i) override;
    void DisableMenuItemIcon(MenuRef m, quint16 i) override;
    void EnableMenuItemIcon(MenuRef m, quint16 i) override;
    qint16 GetFNum(const QString& fontName) override;
    void SetMenuItemFontID(MenuRef m, quint16 i, qint16 fontId) override;
    void SetItemCmd(MenuRef m, quint16 i, char16_t key) override;
    void SetMenuItemModifiers(MenuRef m, quint16 i, quint8 modifiers) override;
    void SetMenuItemHierarchicalID(MenuRef m, quint16 i, qint16 submenuId) override;
    void ChangeMenuItemAttributes(MenuRef m, quint16 i, quint32 set, quint32 clear) override;

private:
    item& at(MenuRef m, quint16 i);
    answer nextAnswer();
    // Finds the item an answer names: (menu id, item number), (0, 0) when none.
    std::pair<qint16, quint16> resolve(const answer& a) const;
    void recordShow(MenuRef m, QPoint at, qint16 popUpItem, bool contextual, const QString& help);

    // Counts up from 1 and is not reset, so no reference is given out twice within one backend.
    MenuRef m_next = 1;
    QHash<QString, qint16> m_fontNumbers;
};

inline QStringList RecordingMenuBackend::shown::texts() const {
    QStringList out;
    // Gives an empty list when the shown menu was not among the built ones.
    if (const menu* m = byId(menuId)) {
        for (const item& i : m->items) {
            out << i.text;
        }
    }
    return out;
}

inline const RecordingMenuBackend::menu* RecordingMenuBackend::shown::byId(qint16 id) const {
    // The map is keyed by reference, so an id has to be searched for. If two menus shared an id,
    // the one created first would be found.
    for (const auto& [ref, m] : menus) {
        if (m.id == id) {
            return &m;
        }
    }
    return nullptr;
}

inline MenuBackend::MenuRef RecordingMenuBackend::NewMenu(qint16 menuId, const QString& title) {
    calls << QStringLiteral("NewMenu");
    // The new reference is the key for all later calls, and menuId is only kept as a property of
    // the menu.
    const MenuRef ref = m_next++;
    menu built;
    built.id = menuId;
    built.title = title;
    menus[ref] = built;
    return ref;
}

inline void RecordingMenuBackend::InsertMenu(MenuRef m, qint16) {
    calls << QStringLiteral("InsertMenu");
    // The check matters because menus[m] would create an entry for an unknown reference, which
    // would then look like a built menu that was not disposed of. The other methods that index the
    // map check for the same reason.
    if (menus.count(m)) {
        menus[m].inserted = true;
    }
}

inline void RecordingMenuBackend::SetMenuExcludesMarkColumn(MenuRef m, bool excludes) {
    calls << QStringLiteral("SetMenuExcludesMarkColumn");
    if (menus.count(m)) {
        menus[m].excludesMarkColumn = excludes;
    }
}

inline void RecordingMenuBackend::SetMenuFont(MenuRef m, qint16 fontId, quint16 size) {
    calls << QStringLiteral("SetMenuFont");
    if (menus.count(m)) {
        menus[m].fontId = fontId;
        menus[m].fontSize = size;
    }
}

inline void RecordingMenuBackend::CalcMenuSize(MenuRef) {
    // Only notes the call: the sizes are worked out when they are asked for.
    calls << QStringLiteral("CalcMenuSize");
}

inline qint16 RecordingMenuBackend::GetMenuWidth(MenuRef) {
    // Asking for a size adds nothing to calls, and neither do the system font and colour queries
    // or the two cursor methods.
    return menuWidth;
}

inline qint16 RecordingMenuBackend::GetMenuHeight(MenuRef m) {
    // Four items of 30 pixels give 120. An unknown menu has height 0.
    return menus.count(m) ? qint16(itemHeight * menus[m].items.size()) : 0;
}

inline qint32 RecordingMenuBackend::PopUpMenuSelect(MenuRef m, qint16 top, qint16 left,
                                                    qint16 popUpItem) {
    calls << QStringLiteral("PopUpMenuSelect");
    // The call takes top before left, whereas a QPoint takes x first. Recording comes before the
    // answer is fetched, so whileShown can still queue the answer for this very show.
    recordShow(m, QPoint(left, top), popUpItem, false, {});
    const answer a = nextAnswer();
    // This form of show has no help item, so a help answer comes back as 0, like a dismissal.
    if (a.what == answer::kind::help) {
        return 0;
    }
    const auto [id, number] = resolve(a);
    // The menu id goes into the upper 16 bits and the item number into the lower: item 1 of menu
    // 1002 is 1002 * 65536 + 1 = 65667073. No choice is (0, 0) and so gives 0.
    return (qint32(quint16(id)) << 16) | number;
}

inline MenuBackend::contextualChoice
RecordingMenuBackend::ContextualMenuSelect(MenuRef m, QPoint globalAt, const QString& helpText) {
    calls << QStringLiteral("ContextualMenuSelect");
    recordShow(m, globalAt, 0, true, helpText);
    const answer a = nextAnswer();
    if (a.what == answer::kind::help) {
        // The first value tells the kind of outcome: 3 for help, and 1 below for an item.
        return {3, 0, 0};
    }
    const auto [id, number] = resolve(a);
    // A menu id of 0 is what resolve gives when there is no choice, so the default result is
    // returned.
    if (id == 0) {
        return {};
    }
    return {1, id, number};
}

inline void RecordingMenuBackend::DeleteMenu(qint16) {
    // The menu stays in menus until DisposeMenu, so a test that expects menus to be empty checks
    // for the disposal.
    calls << QStringLiteral("DeleteMenu");
}

inline void RecordingMenuBackend::DisposeMenu(MenuRef m) {
    calls << QStringLiteral("DisposeMenu");
    // Erasing an unknown reference does nothing.
    menus.erase(m);
}

inline void RecordingMenuBackend::setArrowCursor() {
    arrowCursor = true;
}

inline void RecordingMenuBackend::clearCursor() {
    arrowCursor = false;
}

inline void RecordingMenuBackend::AppendMenuItemText(MenuRef m, const QString& text) {
    calls << QStringLiteral("AppendMenuItemText");
    if (menus.count(m)) {
        {
            // The item goes to the end and takes the next number, which the setters then use to
            // reach it.
            item added;
            added.text = text;
            menus[m].items.append(added);
        }
    }
}

inline void RecordingMenuBackend::SetMenuItemText(MenuRef m, quint16 i, const QString& text) {
    calls << QStringLiteral("SetMenuItemText");
    // Replaces only the text; the number of items and the other properties stay.
    at(m, i).text = text;
}

inline void RecordingMenuBackend::SetMenuItemIndent(MenuRef m, quint16 i, quint32 level) {
    calls << QStringLiteral("SetMenuItemIndent");
    at(m, i).indent = level;
}

inline void RecordingMenuBackend::CheckMenuItem(MenuRef m, quint16 i, bool checked) {
    calls << QStringLiteral("CheckMenuItem");
    at(m, i).checked = checked;
}

inline void RecordingMenuBackend::SetItemMark(MenuRef m, quint16 i, char16_t mark) {
    calls << QStringLiteral("SetItemMark");
    at(m, i).mark = mark;
}

inline void RecordingMenuBackend::SetItemIcon(MenuRef m, quint16 i, qint16 iconIndex) {
    calls << QStringLiteral("SetItemIcon");
    // Stores the index as passed, so any conversion from an icon id has been done by the caller.
    at(m, i).icon = iconIndex;
}

inline void RecordingMenuBackend::SetMenuItemIconHandle(MenuRef m, quint16 i, quint8,
                                                        quintptr handle) {
    calls << QStringLiteral("SetMenuItemIconHandle");
    // Shares the field with SetItemIcon and keeps only the low 16 bits of the handle. The name in
    // calls tells which way the icon came.
    at(m, i).icon = qint16(handle);
}

inline void RecordingMenuBackend::SetItemStyle(MenuRef m, quint16 i, quint8 style) {
    calls << QStringLiteral("SetItemStyle");
    at(m, i).style = style;
}

inline void RecordingMenuBackend::SetMCEntries(const colorEntry& entry) {
    calls << QStringLiteral("SetMCEntries");
    // Kept in a list of its own and not applied to the item, so tests read the colours from
    // colorEntries.
    colorEntries << entry;
}

inline void RecordingMenuBackend::DisableMenuItem(MenuRef m, quint16 i) {
    calls << QStringLiteral("DisableMenuItem");
    // Nothing in this class sets the flag back, so the item stays disabled until its menu is
    // disposed of.
    at(m, i).enabled = false;
}

inline void RecordingMenuBackend::DisableMenuItemIcon(MenuRef m, quint16 i) {
    calls << QStringLiteral("DisableMenuItemIcon");
    at(m, i).iconEnabled = false;
}

inline void RecordingMenuBackend::EnableMenuItemIcon(MenuRef m, quint16 i) {
    calls << QStringLiteral("EnableMenuItemIcon");
    at(m, i).iconEnabled = true;
}

inline qint16 RecordingMenuBackend::GetFNum(const QString& fontName) {
    calls << QStringLiteral("GetFNum");
    // Names are compared in lower case, so "Courier" and "COURIER" share a number. The first new
    // name gets 0 + 1 = 1, the next 2, and a known name keeps its number.
    auto it = m_fontNumbers.find(fontName.toLower());
    if (it == m_fontNumbers.end()) {
        it = m_fontNumbers.insert(fontName.toLower(), qint16(m_fontNumbers.size() + 1));
    }
    return *it;
}

inline void RecordingMenuBackend::SetMenuItemFontID(MenuRef m, quint16 i, qint16 fontId) {
    calls << QStringLiteral("SetMenuItemFontID");
    at(m, i).fontId = fontId;
}

inline void RecordingMenuBackend::SetItemCmd(MenuRef m, quint16 i, char16_t key) {
    calls << QStringLiteral("SetItemCmd");
    at(m, i).key = key;
}

inline void RecordingMenuBackend::SetMenuItemModifiers(MenuRef m, quint16 i, quint8 modifiers) {
    calls << QStringLiteral("SetMenuItemModifiers");
    at(m, i).modifiers = modifiers;
}

inline void RecordingMenuBackend::SetMenuItemHierarchicalID(MenuRef m, quint16 i,
                                                            qint16 submenuId) {
    calls << QStringLiteral("SetMenuItemHierarchicalID");
    at(m, i).submenuId = submenuId;
}

inline void RecordingMenuBackend::ChangeMenuItemAttributes(MenuRef m, quint16 i, quint32 set,
                                                           quint32 clear) {
    calls << QStringLiteral("ChangeMenuItemAttributes");
    item& it = at(m, i);
    // Bits are set first and cleared second, so a bit named in both ends up cleared. From 0,
    // setting 4 and clearing 0 gives 4.
    it.attributes = (it.attributes | set) & ~clear;
}

inline RecordingMenuBackend::item& RecordingMenuBackend::at(MenuRef m, quint16 i) {
    // Takes the writes meant for a menu or item that does not exist, so the setters need no check
    // of their own.
    static item nowhere;
    auto found = menus.find(m);
    if (found == menus.end() || i < 1 || i > found->second.items.size()) {
        // Reset on each use, so nothing written by an earlier stray call can be read back.
        return nowhere = item{};
    }
    // The number i counts from 1, hence the - 1. Use the reference at once: appending an item or
    // disposing of the menu can make it invalid.
    return found->second.items[i - 1];
}

inline RecordingMenuBackend::answer RecordingMenuBackend::nextAnswer() {
    // An empty queue counts as a dismissal, so a test without a script does not hang or fail here.
    if (answers.empty()) {
        return {};
    }
    answer a = answers.front();
    answers.pop_front();
    return a;
}

inline std::pair<qint16, quint16> RecordingMenuBackend::resolve(const answer& a) const {
    if (a.what == answer::kind::item) {
        return {a.menuId, a.item};
    }
    if (a.what != answer::kind::text) {
        return {0, 0};
    }
    // Searches the menus in the order they were created, submenus included, and the first item
    // with the exact text wins. With "x" and "y" in menu 1000, the text "y" gives (1000, 2).
    for (const auto& [ref, m] : menus) {
        for (qsizetype i = 0; i < m.items.size(); ++i) {
            if (m.items[i].text == a.text) {
                return {m.id, quint16(i + 1)};
            }
        }
    }
    return {0, 0};
}

inline void RecordingMenuBackend::recordShow(MenuRef m, QPoint at, qint16 popUpItem,
                                             bool contextual, const QString& help) {
    shown s;
    s.menuId = menus.count(m) ? menus.at(m).id : 0;
    s.at = at;
    s.popUpItem = popUpItem;
    s.contextual = contextual;
    s.helpText = help;
    // The copy is made before whileShown runs, so whatever that changes does not appear in this
    // record.
    s.menus = menus;
    shows << s;
    // The show is already in the list by now, so the callback can look at it as the last one.
    if (whileShown) {
        whileShown();
    }
}

} // namespace pax::test

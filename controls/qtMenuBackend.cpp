/*
 * Carries out a numbered-menu interface on QMenu. Callers hold a MenuRef for a menu and address
 * its items by 1-based position; each built record ties the ref to its QMenu, its menu id and
 * three parallel lists with the items' actions, submenu ids and keys. Menus are first made and
 * filled; submenus stay bare ids until a popup call, when linkSubmenus() resolves them against the
 * inserted menus. After the popup, numberOf() turns the chosen action back into a menu id and item
 * number. Calls with an unknown ref or item number do nothing or return an empty result.
 */
#include "controls/MenuBackend.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>

#include <map>
#include <memory>

namespace pax {

namespace {

// A name a peer chose is shown as it stands: "&" makes no mnemonic and a tab no shortcut column.
QString plainText(const QString& text) {
    // "Q&A\tLog" becomes "Q&&A Log", which the menu draws as "Q&A Log".
    QString shown = text;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return shown;
}

bool isSeparatorText(const QString& text) {
    return text == QLatin1String("-");
}

class qtBackend final : public MenuBackend {
public:
    MenuRef NewMenu(qint16 menuId, const QString& title) override {
        built added;
        added.id = menuId;
        added.menu = std::make_unique<QMenu>(title);
        // Refs count up from 1 and are not reused, so one kept after DisposeMenu finds nothing.
        const MenuRef ref = m_next++;
        m_menus.emplace(ref, std::move(added));
        return ref;
    }
    void InsertMenu(MenuRef menu, qint16) override {
        if (built* b = find(menu)) {
            // The flag matters to menuById() alone: a menu pops up by its ref without it, but
            // serves as a submenu only with it.
            b->inserted = true;
        }
    }
    void SetMenuExcludesMarkColumn(MenuRef, bool) override {
        // A QMenu makes room for marks only where an action is checkable.
    }
    void SetMenuFont(MenuRef menu, qint16 fontId, quint16 size) override {
        if (built* b = find(menu)) {
            QFont font = fontOf(fontId, QApplication::font("QMenu"));
            if (size > 0) {
                font.setPointSize(size);
            }
            b->menu->setFont(font);
        }
    }
    void CalcMenuSize(MenuRef menu) override {
        if (built* b = find(menu)) {
            b->menu->ensurePolished();
        }
    }
    qint16 GetMenuWidth(MenuRef menu) override {
        built* b = find(menu);
        return b ? qint16(b->menu->sizeHint().width()) : 0;
    }
    qint16 GetMenuHeight(MenuRef menu) override {
        built* b = find(menu);
        return b ? qint16(b->menu->sizeHint().height()) : 0;
    }
    qint32 PopUpMenuSelect(MenuRef menu, qint16 top, qint16 left, qint16 popUpItem) override {
        built* b = find(menu);
        if (b == nullptr) {
            return 0;
        }
        linkSubmenus();
        QAction* at = actionAt(*b, popUpItem);
        // Given an action, exec() places the menu so that this item lies at the point; a popUpItem
        // out of range gives null and puts the menu's top left corner there. QPoint takes x first,
        // hence left before top.
        const auto [id, number] = numberOf(b->menu->exec(QPoint(left, top), at));
        // Menu id in the high half, item number in the low: item 3 of menu 128 gives 128 * 65536 +
        // 3 = 8388611; no choice gives 0.
        return (qint32(quint16(id)) << 16) | number;
    }
    contextualChoice ContextualMenuSelect(MenuRef menu, QPoint globalAt,
                                          const QString& helpText) override {
        built* b = find(menu);
        if (b == nullptr) {
            return {};
        }
        linkSubmenus();
        // The help entry and its separator stay out of b->items, so they take no item number, and
        // go again after the popup so that the next one starts without them.
        QAction* separator = b->menu->addSeparator();
        QAction* help = b->menu->addAction(plainText(helpText));
        QAction* chosen = b->menu->exec(globalAt);
        b->menu->removeAction(help);
        b->menu->removeAction(separator);
        delete help;
        delete separator;
        if (chosen == nullptr) {
            return {};
        }
        if (chosen == help) {
            return {3, 0, 0};
        }
        const auto [id, number] = numberOf(chosen);
        if (id == 0) {
            return {};
        }
        return {1, id, number};
    }
    void DeleteMenu(qint16 menuId) override {
        for (auto& [ref, b] : m_menus) {
            if (b.id == menuId) {
                // The menu and its ref live on until DisposeMenu; it merely stops being found as a
                // submenu.
                b.inserted = false;
            }
        }
    }
    void DisposeMenu(MenuRef menu) override {
        auto found = m_menus.find(menu);
        if (found == m_menus.end()) {
            return;
        }
        QMenu* going = found->second.menu.get();
        // Erasing the record deletes the QMenu with its actions, so items that open it let go
        // first, and its own items let go of their submenus. The ids in links stay, so a later
        // menu inserted under the same id is linked again.
        for (auto& [ref, b] : m_menus) {
            for (QAction* action : b.items) {
                if (action->menu<QMenu*>() == going || ref == menu) {
                    action->setMenu(static_cast<QMenu*>(nullptr));
                }
            }
        }
        m_menus.erase(found);
    }
    qint32 sysFontSize() override { return QApplication::font("QMenu").pointSize(); }
    QColor textColor() override { return QGuiApplication::palette().color(QPalette::Text); }
    void setArrowCursor() override {
        // Override cursors stack in Qt; the flag holds this class to one, which clearCursor()
        // takes off again.
        if (!m_cursorSet) {
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            m_cursorSet = true;
        }
    }
    void clearCursor() override {
        if (m_cursorSet) {
            QGuiApplication::restoreOverrideCursor();
            m_cursorSet = false;
        }
    }

    void AppendMenuItemText(MenuRef menu, const QString& text) override {
        if (built* b = find(menu)) {
            QAction* action = b->menu->addAction(plainText(text));
            action->setSeparator(isSeparatorText(text));
            b->items.append(action);
            // Every item needs an entry in all three lists, as item - 1 indexes each of them.
            b->links.append(0);
            b->keys.append(keyEquivalent{});
        }
    }
    void SetMenuItemText(MenuRef menu, quint16 item, const QString& text) override {
        if (QAction* action = itemOf(menu, item)) {
            action->setText(plainText(text));
            action->setSeparator(isSeparatorText(text));
        }
    }
    void SetMenuItemIndent(MenuRef, quint16, quint32) override {}
    void CheckMenuItem(MenuRef menu, quint16 item, bool checked) override {
        if (QAction* action = itemOf(menu, item)) {
            action->setCheckable(checked);
            action->setChecked(checked);
        }
    }
    // The style's own check mark is the only mark a QMenu draws.
    void SetItemMark(MenuRef, quint16, char16_t) override {}
    // Icon numbers name no picture in this program.
    void SetItemIcon(MenuRef, quint16, qint16) override {}
    void SetMenuItemIconHandle(MenuRef, quint16, quint8, quintptr) override {}
    void SetItemStyle(MenuRef menu, quint16 item, quint8 style) override {
        if (QAction* action = itemOf(menu, item)) {
            QFont font = action->font();
            // All three are set either way: style 5 gives bold and underlined and takes italic
            // off.
            font.setBold(style & 1);
            font.setItalic(style & 2);
            font.setUnderline(style & 4);
            action->setFont(font);
        }
    }
    // A QMenu draws every action in the menu's one text colour.
    void SetMCEntries(const colorEntry&) override {}
    void DisableMenuItem(MenuRef menu, quint16 item) override {
        if (QAction* action = itemOf(menu, item)) {
            action->setEnabled(false);
        }
    }
    void DisableMenuItemIcon(MenuRef, quint16) override {}
    void EnableMenuItemIcon(MenuRef, quint16) override {}
    qint16 GetFNum(const QString& fontName) override {
        const QString key = fontName.toLower();
        auto found = m_fontNumbers.find(key);
        if (found == m_fontNumbers.end()) {
            // Numbers run from 1 in order of first request, whatever the case: after "Sans" gets
            // 1, "SANS" gets 1 too and the next new name 2.
            found = m_fontNumbers.insert(key, qint16(m_fontNumbers.size() + 1));
            m_fontNames.insert(*found, fontName);
        }
        return *found;
    }
    void SetMenuItemFontID(MenuRef menu, quint16 item, qint16 fontId) override {
        if (QAction* action = itemOf(menu, item)) {
            action->setFont(fontOf(fontId, action->font()));
        }
    }
    void SetItemCmd(MenuRef menu, quint16 item, char16_t key) override {
        // itemOf() also checks the range here, so that keys[item - 1] exists.
        if (built* b = find(menu); b && itemOf(menu, item)) {
            b->keys[item - 1].key = key;
            showKey(*b, item);
        }
    }
    void SetMenuItemModifiers(MenuRef menu, quint16 item, quint8 modifiers) override {
        if (built* b = find(menu); b && itemOf(menu, item)) {
            b->keys[item - 1].modifiers = modifiers;
            showKey(*b, item);
        }
    }
    void SetMenuItemHierarchicalID(MenuRef menu, quint16 item, qint16 submenuId) override {
        if (built* b = find(menu); b && itemOf(menu, item)) {
            b->links[item - 1] = submenuId;
        }
    }
    // A QMenu opens the submenu of an item and never chooses the item itself.
    void ChangeMenuItemAttributes(MenuRef, quint16, quint32, quint32) override {}

private:
    struct keyEquivalent {
        char16_t key = 0;
        quint8 modifiers = 0;
    };
    struct built {
        qint16 id = 0;
        bool inserted = false;
        std::unique_ptr<QMenu> menu;
        QList<QAction*> items;
        QList<qint16> links;
        QList<keyEquivalent> keys;
    };

    built* find(MenuRef menu) {
        auto found = m_menus.find(menu);
        return found == m_menus.end() ? nullptr : &found->second;
    }
    QAction* itemOf(MenuRef menu, quint16 item) {
        built* b = find(menu);
        // A number above 32767 turns negative in the cast and is refused by actionAt().
        return b ? actionAt(*b, qint16(item)) : nullptr;
    }
    static QAction* actionAt(const built& b, qint16 item) {
        return item >= 1 && item <= b.items.size() ? b.items[item - 1] : nullptr;
    }
    QFont fontOf(qint16 fontId, QFont font) const {
        if (auto name = m_fontNames.find(fontId); name != m_fontNames.end()) {
            font.setFamily(*name);
        }
        return font;
    }
    // The modifier bits: 1 Shift, 2 Option, 4 Control, 8 no Command.
    static void showKey(built& b, quint16 item) {
        const keyEquivalent k = b.keys[item - 1];
        // Modifiers that come before their key are only stored; the shortcut is made when the key
        // arrives.
        if (k.key == 0) {
            return;
        }
        QString sequence;
        // This bit works in reverse: modifiers 1 with key n gives Ctrl+Shift+N, while 9 gives
        // Shift+N.
        if (!(k.modifiers & 8)) {
            sequence += QStringLiteral("Ctrl+");
        }
        if (k.modifiers & 1) {
            sequence += QStringLiteral("Shift+");
        }
        if (k.modifiers & 2) {
            sequence += QStringLiteral("Alt+");
        }
        if (k.modifiers & 4) {
            sequence += QStringLiteral("Meta+");
        }
        sequence += QChar(k.key).toUpper();
        b.items[item - 1]->setShortcut(QKeySequence(sequence));
    }
    // Items reach their submenus by id; the ids are known once the whole tree is built.
    void linkSubmenus() {
        for (auto& [ref, b] : m_menus) {
            for (qsizetype i = 0; i < b.items.size(); ++i) {
                if (b.links[i] != 0) {
                    // An id with no inserted menu gives null, which leaves the item without a
                    // submenu.
                    b.items[i]->setMenu(menuById(b.links[i]));
                }
            }
        }
    }
    QMenu* menuById(qint16 id) {
        for (auto& [ref, b] : m_menus) {
            // Of several inserted menus with one id, the first made wins, since the map runs in
            // order of refs.
            if (b.id == id && b.inserted) {
                return b.menu.get();
            }
        }
        return nullptr;
    }
    // The menu id and item number of a chosen action; (0, 0) for none.
    std::pair<qint16, quint16> numberOf(QAction* chosen) const {
        if (chosen == nullptr) {
            return {0, 0};
        }
        // A choice may come from a submenu, so all menus are searched, not just the one popped up.
        for (const auto& [ref, b] : m_menus) {
            const qsizetype index = b.items.indexOf(chosen);
            if (index >= 0) {
                return {b.id, quint16(index + 1)};
            }
        }
        return {0, 0};
    }

    std::map<MenuRef, built> m_menus;
    MenuRef m_next = 1;
    QHash<QString, qint16> m_fontNumbers;
    QHash<qint16, QString> m_fontNames;
    bool m_cursorSet = false;
};

} // namespace

// One backend serves all callers, made at the first call, so refs and font numbers hold across
// them.
MenuBackend& qtMenuBackend() {
    static qtBackend backend;
    return backend;
}

} // namespace pax

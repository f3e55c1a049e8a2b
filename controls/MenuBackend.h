#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

namespace pax {

// The menu service that run-time menus are built in and shown by. A menu exists in it from
// NewMenu until DisposeMenu; items are numbered from 1 in the order they were appended.
// The application's is qtMenuBackend(); tests pass a recording one that answers from a script.
class MenuBackend {
public:
    using MenuRef = quintptr; // 0: no menu

    virtual ~MenuBackend() = default;

    // --- menus ----------------------------------------------------------------------------
    virtual MenuRef NewMenu(qint16 menuId, const QString& title) = 0;
    // beforeId -1: among the submenus, reachable by its id from an item's submenu link.
    virtual void InsertMenu(MenuRef menu, qint16 beforeId) = 0;
    virtual void SetMenuExcludesMarkColumn(MenuRef menu, bool excludes) = 0;
    // fontId 0: the system font.
    virtual void SetMenuFont(MenuRef menu, qint16 fontId, quint16 size) = 0;
    virtual void CalcMenuSize(MenuRef menu) = 0;
    virtual qint16 GetMenuWidth(MenuRef menu) = 0;
    virtual qint16 GetMenuHeight(MenuRef menu) = 0;
    // Shows the menu with item popUpItem at (left, top), global coordinates; waits for the
    // choice. Result: menu id in the upper 16 bits, item number in the lower; 0 nothing chosen.
    virtual qint32 PopUpMenuSelect(MenuRef menu, qint16 top, qint16 left, qint16 popUpItem) = 0;
    // The contextual form: a help item with helpText ends the menu. selectionType 0 nothing
    // chosen, 1 an item, 3 the help item.
    struct contextualChoice {
        quint32 selectionType = 0;
        qint16 menuId = 0;
        quint16 item = 0;
    };
    virtual contextualChoice ContextualMenuSelect(MenuRef menu, QPoint globalAt,
                                                  const QString& helpText) = 0;
    virtual void DeleteMenu(qint16 menuId) = 0;
    virtual void DisposeMenu(MenuRef menu) = 0;
    // The point size of the system's menu font.
    virtual qint32 sysFontSize() = 0;
    // The system's text colour.
    virtual QColor textColor() = 0;
    // The arrow while a menu is open; cleared, the cursor of what lies under the mouse returns.
    virtual void setArrowCursor() = 0;
    virtual void clearCursor() = 0;

    // --- items ----------------------------------------------------------------------------
    virtual void AppendMenuItemText(MenuRef menu, const QString& text) = 0;
    virtual void SetMenuItemText(MenuRef menu, quint16 item, const QString& text) = 0;
    virtual void SetMenuItemIndent(MenuRef menu, quint16 item, quint32 level) = 0;
    virtual void CheckMenuItem(MenuRef menu, quint16 item, bool checked) = 0;
    virtual void SetItemMark(MenuRef menu, quint16 item, char16_t mark) = 0;
    virtual void SetItemIcon(MenuRef menu, quint16 item, qint16 iconIndex) = 0;
    virtual void SetMenuItemIconHandle(MenuRef menu, quint16 item, quint8 iconType,
                                       quintptr handle) = 0;
    // Bits: 1 bold, 2 italic, 4 underline, 8 outline, 16 shadow.
    virtual void SetItemStyle(MenuRef menu, quint16 item, quint8 style) = 0;
    // One colour entry: the item's text colour in menu menuId at item (16-bit components).
    struct colorEntry {
        qint16 menuId = 0;
        qint16 item = 0;
        quint16 red = 0, green = 0, blue = 0;
    };
    virtual void SetMCEntries(const colorEntry& entry) = 0;
    virtual void DisableMenuItem(MenuRef menu, quint16 item) = 0;
    virtual void DisableMenuItemIcon(MenuRef menu, quint16 item) = 0;
    virtual void EnableMenuItemIcon(MenuRef menu, quint16 item) = 0;
    // The number of a font by its name; the backend keeps the numbering.
    virtual qint16 GetFNum(const QString& fontName) = 0;
    virtual void SetMenuItemFontID(MenuRef menu, quint16 item, qint16 fontId) = 0;
    virtual void SetItemCmd(MenuRef menu, quint16 item, char16_t key) = 0;
    virtual void SetMenuItemModifiers(MenuRef menu, quint16 item, quint8 modifiers) = 0;
    virtual void SetMenuItemHierarchicalID(MenuRef menu, quint16 item, qint16 submenuId) = 0;
    // Attribute 4: the parent item of a submenu can itself be chosen.
    virtual void ChangeMenuItemAttributes(MenuRef menu, quint16 item, quint32 set,
                                          quint32 clear) = 0;
};

// The Qt backend: one QMenu per built menu, shown with exec at the point; the program's own.
MenuBackend& qtMenuBackend();

} // namespace pax

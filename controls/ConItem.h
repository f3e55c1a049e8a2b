#pragma once

#include "controls/MenuBackend.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class QPainter;

namespace pax {

class HCMenu;

// One entry of a run-time menu: set up into the menu service each time its menu is built.
class ConItem {
public:
    ConItem();
    explicit ConItem(const QString& text);
    virtual ~ConItem() = default;

    // Adds (or, once after InhibitNewItem, re-labels) this entry at position (1-based, visible
    // entries only) of menu; submenus take ids from idCounter and join menuList.
    virtual void Setup(MenuBackend& backend, MenuBackend::MenuRef menu, qint32 position,
                       qint32& idCounter, QList<std::shared_ptr<HCMenu>>& menuList, bool useHelp,
                       qint32 ownMenuId);
    // Draws the entry at (x, y), the top left; textSize in points.
    virtual void DrawInto(QPainter& g, qint32 x, qint32 y, qint32 textSize, bool markColumn,
                          bool enabled);

    QString Text;
    bool Checked = false;
    QString Mark = QString(QChar(0x2713));
    bool Enabled = true;
    bool Hierarchical = false;
    std::shared_ptr<HCMenu> HierMenu;
    qint32 IconID = 0;
    QString Font;
    bool Visible = true;
    QString Style;
    // Invalid (the default): the system's text colour, whatever it is when the menu is shown,
    // so an entry never gets a colour of its own unless one is set.
    QColor FontColor;
    QVariant UserData;
    bool IconEnabled = true;
    qint32 IndentLevel = 0;
    qint32 IconType = 0;
    bool HierSelectable = false;
    bool InhibitNewItem = false;
    QString commandKey;
    qint32 commandKeyModifiers = 0;

protected:
    virtual void SetupCarbon(MenuBackend& backend, MenuBackend::MenuRef menu, qint32 position,
                             qint32& idCounter, QList<std::shared_ptr<HCMenu>>& menuList,
                             bool useHelp, qint32 ownMenuId);
    virtual void SetupMacOS() {}
    virtual void SetupWin32() {}

private:
    void setUpText(MenuBackend& backend, MenuBackend::MenuRef menu, quint16 at);
    void setUpIcon(MenuBackend& backend, MenuBackend::MenuRef menu, quint16 at);
    void setUpColor(MenuBackend& backend, qint32 position, bool useHelp, qint32 ownMenuId);
    void setUpSubmenu(MenuBackend& backend, MenuBackend::MenuRef menu, quint16 at,
                      qint32& idCounter, QList<std::shared_ptr<HCMenu>>& menuList);
    // FontColor (or the system's), dimmed for a disabled entry.
    QColor shownColor(bool enabled) const;
};

} // namespace pax

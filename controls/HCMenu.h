#pragma once

#include "controls/ConItem.h"
#include "controls/MenuBackend.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace pax {

// A menu assembled at run time from entries and shown at a point, as a pop-up menu or, with
// UseHelp, as a contextual menu with a help item. It lives in the menu service only during one
// Open; the caller keeps the entries and reads the choice from the menu Open returns.
class HCMenu : public std::enable_shared_from_this<HCMenu> {
public:
    explicit HCMenu(MenuBackend& backend);
    HCMenu(MenuBackend& backend, const QString& title);
    virtual ~HCMenu() = default;

    // Made with std::make_shared (the tree holds it while it is open).
    // Builds, shows and removes the whole tree. Returns the menu holding the chosen enabled
    // entry (its SelectedItem the entry's index in Items), the root with SelectedItem -1 for
    // the help item, or null when nothing or a disabled entry was chosen.
    virtual HCMenu* Open(qint32 x, qint32 y, QWidget* window);
    virtual HCMenu* Open(qint32 x, qint32 y);
    // Numbers and builds this menu as a submenu; idCounter advances past its part of the tree.
    virtual void BuildHierOrder(qint32& idCounter);
    // Entries: one per installed font / the six text styles, shown in themselves when asked.
    virtual void MakeFontMenu(bool showInFont);
    virtual void MakeStyleMenu(bool showInStyle);
    virtual void UncheckAll();
    virtual void SetAllEnabled(bool enabled);
    virtual void RemoveAll();
    // Applies the entries' properties again to the built menu without adding items.
    virtual void AssertMenuItemProperties(HCMenu& menu);

    MenuBackend& backend() const { return *m_backend; }

    QList<std::shared_ptr<ConItem>> Items;
    qint32 LastMenu = 1000;
    MenuBackend::MenuRef MenuNum = 0;
    qint32 SelectedItem = 0;
    QList<std::shared_ptr<HCMenu>> HArray;
    bool UseHelp = false;
    QString HelpString = QStringLiteral("Help");
    qint32 FontSize = 0;
    QVariant UserData;
    bool SpaceForMark = true;
    qint32 DefaultItem = -1;
    QString Title;
    qint32 MousePlacement = 0;

protected:
    virtual void MakeMe();
    virtual void Cleanup(qint32 lastIndex);
    virtual void OffsetToVisible(HCMenu& menu);
    virtual HCMenu* ShowMenu(qint32 x, qint32 y, QWidget* window);

private:
    // Sets up the visible entries at their positions; beforeEach sees each one's index first.
    void setUpEntries(const std::function<void(qsizetype)>& beforeEach);
    // This menu as a member of HArray.
    std::shared_ptr<HCMenu> self();
    // The top left of the shown menu by MousePlacement.
    QPoint placedAt(qint32 x, qint32 y, qint32 width, qint32 height) const;

    MenuBackend* m_backend;
};

} // namespace pax

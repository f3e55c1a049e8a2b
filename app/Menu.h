#pragma once

#include "app/windowDeclares.h"

#include <QHash>
#include <QMenuBar>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace pax {

class menuCommandTarget;

// The menu bar: File ("theFileMenu"), Edit ("UntitledMenu2"), Status ("StatusMenu"), Tools
// ("Tools"), Window ("theWindowMenu") and Help ("Help"), built once by the constructor. Menus and
// items carry names (their object names) by which handlers are bound and items enabled; the
// status choices go ahead of the Status menu's separator, and the Window menu starts empty.
//
// The program has one bar, shown on the main window. Its shortcuts are application-wide, so they
// act from every window as a single bar would; a chosen item goes to the focused widget and its
// parents that are menuCommandTargets, then to the active window when it is one, then to the
// bound handler. The Edit items follow the focus: what no control consumes of Cut, Copy, Paste,
// Clear and Select All falls to a focused Qt text field's own editing.
//
// Before a menu opens and before a shortcut acts, the enabling pass sets every item the bar
// defines to its auto-enable flag (kept in the item's autoEnableProperty), then lets the focused
// text field, the targets and enableMenuItems enable what they answer; renewAddedItems runs before
// all of them. A disabled item's shortcut
// does nothing. Items added later by others keep the state their owner gives them.
class Menu : public QMenuBar {
public:
    static constexpr const char* autoEnableProperty = "autoEnable";

    explicit Menu(QWidget* parent = nullptr);

    // null when there is no item or menu of that name.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // Choosing the item runs handler once no focused control consumed it; its result tells
    // whether the command was consumed. A second binding replaces the first.
    void bind(const QString& name, std::function<bool()> handler);
    // The application's share of the enabling pass; runs last.
    std::function<void()> enableMenuItems;
    // Rebuilds the items others add at run time (File's Close); runs first in every pass.
    std::function<void()> renewAddedItems;

    // The enabling pass described above.
    void updateItems();
    // The command of the item: the targets, the bound handler, the text field's own editing, in
    // turn; true when one consumed it.
    bool choose(const QString& name);
    // The program's windows front to back, for the Window menu's commands.
    const windowOrder& windows() const { return m_windows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* addNamedMenu(const QString& name, const QString& title);
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& keys, bool autoEnable);
    QList<menuCommandTarget*> commandTargets() const;
    QAction* itemForKeys(const QKeySequence& pressed) const;

    QHash<QString, std::function<bool()>> m_handlers;
    windowOrder m_windows;
};

} // namespace pax

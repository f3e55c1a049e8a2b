#pragma once

#include <QHash>
#include <QMenuBar>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace pax {

// The menu bar. Its menus and items carry names (their object names) by which the application
// binds its handlers and enables them: the menus "FileMenu", "EditMenu", "StatusMenu",
// "WindowMenu" and "HelpMenu"; the Status menu holds a separator, "StatusCustom" and
// "EditStatusList", before which the status choices go.
//
// A chosen item goes first to the focused widget and its parents that are menuCommandTargets.
// The Edit menu's Undo, Redo, Cut, Copy, Paste, Clear and Select All follow the focus: only the
// focused controls enable them, and what none of them consumes of Cut, Copy, Paste, Clear and
// Select All falls to a focused Qt text field's own editing. Shortcuts reach the menu bar from
// every window, text fields included.
class Menu : public QMenuBar {
public:
    explicit Menu(QWidget* parent = nullptr);

    // null when there is no item or menu of that name.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // Choosing the item runs handler once no focused control consumed it; its result tells
    // whether the command was consumed. A second binding replaces the first.
    void bind(const QString& name, std::function<bool()> handler);
    // Runs each time before one of the menus shows, after the focused controls' pass.
    std::function<void()> enableMenuItems;

    // The pass before a menu shows: the Edit items that follow the focus are disabled, then
    // enabled by the focused text field and controls, then enableMenuItems runs.
    void updateItems();
    // The command of the item: the focused controls, the bound handler, the text field's own
    // editing, in turn; true when one consumed it.
    bool choose(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* addNamedMenu(const QString& name, const QString& title);
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& keys = QKeySequence());
    void addEditMenu();

    QHash<QString, std::function<bool()>> m_handlers;
};

} // namespace pax

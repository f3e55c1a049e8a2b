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
class Menu : public QMenuBar {
public:
    explicit Menu(QWidget* parent = nullptr);

    // null when there is no item or menu of that name.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // Choosing the item runs handler; its result tells whether the command was consumed, which
    // no caller needs yet. A second binding replaces the first.
    void bind(const QString& name, std::function<bool()> handler);
    // Runs each time before one of the menus shows.
    std::function<void()> enableMenuItems;

private:
    QMenu* addNamedMenu(const QString& name, const QString& title);
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& keys = QKeySequence());

    QHash<QString, std::function<bool()>> m_handlers;
};

} // namespace pax

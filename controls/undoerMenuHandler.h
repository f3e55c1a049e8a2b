#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace pax {

class HCMenu;
class editFieldUndoable;

// The Cut/Copy/Paste contextual menu of one undoable field; the field owns it. Each show builds a
// new menu, so the enabled entries follow the field as it is at the click.
class undoerMenuHandler {
public:
    explicit undoerMenuHandler(editFieldUndoable& field);
    ~undoerMenuHandler();

    // Shows the menu with "Cut" at (x, y), global coordinates, in the field's menu service; the
    // chosen command has run when it returns.
    void displayMenu(qint32 x, qint32 y, QWidget* window);
    // Appends "Cut", "Copy" and "Paste", each enabled as the field stands now.
    void setMenu();
    // The latest menu shown; null before the first.
    const HCMenu* menu() const { return m_menu.get(); }

protected:
    // The command follows from the index alone: 0 Cut, 1 Copy, 2 Paste.
    void handleResult(const QString& text, qint32 index);

private:
    editFieldUndoable* m_field;
    std::shared_ptr<HCMenu> m_menu;
};

} // namespace pax

#pragma once

#include <QAction>

namespace pax {

class addedMenuItemStuff;

// The File menu's Close item, and the separator below it, as the menu items of the program's
// own that the File menu's set-up replaces at every menu update. Choosing Close closes the
// frontmost visible window.
class fileMenuItem : public QAction {
public:
    // owner outlives the item.
    fileMenuItem(addedMenuItemStuff& owner, const QString& caption, QObject* parent);

    // Closes the frontmost visible window; nothing when none is visible.
    void Action();

private:
    addedMenuItemStuff& m_owner;
};

} // namespace pax

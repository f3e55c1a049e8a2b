#pragma once

#include <QString>

namespace pax {

// Enables menu-bar items by their names (the items' object names).
class menuItemEnabler {
public:
    virtual ~menuItemEnabler() = default;
    virtual void enableItem(const QString& itemName) = 0;
};

// A control that answers menu-bar items by name while it or a child has the focus: the menu bar
// asks the focused widget and its parents in turn, then the application's own handlers.
class menuCommandTarget {
public:
    virtual ~menuCommandTarget() = default;
    // Before a menu shows: enables the items this control would answer now.
    virtual void enableMenuItems(menuItemEnabler& items) = 0;
    // true: the item's command is consumed and goes no further.
    virtual bool menuItemAction(const QString& itemName) = 0;
};

} // namespace pax

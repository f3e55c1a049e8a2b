#pragma once

#include "core/Variant.h"

#include <QString>

class QPainter;

namespace pax {

class WindowPreferencesOrdered;
class hash;
class orderedListTable;
class preferencesOrdered;

// What the ordered-list editor delegates to the kind of list it edits. The window owns its
// handler; thePrefs answers the same list every time.
class preferencesOrderedHandler {
public:
    virtual ~preferencesOrderedHandler() = default;
    // Edits the selected row in place, or leaves it as it was when the user cancels.
    virtual void edit(orderedListTable& list, WindowPreferencesOrdered& window) = 0;
    // Fills the rest of a row just added under key from table's value for it.
    virtual void setCell(const hash& table, orderedListTable& list, qsizetype row,
                         const QString& key) = 0;
    virtual QString winStateKey() = 0;
    virtual preferencesOrdered& thePrefs() = 0;
    // Asks for a new entry and appends it as a row, or does nothing when the user cancels.
    virtual void newItem(orderedListTable& list, WindowPreferencesOrdered& window) = 0;
    virtual QString title() = 0;
    // Prepares painter for a cell's text; true: the handler drew it, the list must not.
    virtual bool cellTextPaint(QPainter& painter, orderedListTable& list, qsizetype row,
                               int column) = 0;
    // After OK saved the list and closed the window.
    virtual void finished() = 0;
    // Before the rows are filled, after the old ones were removed.
    virtual void init(WindowPreferencesOrdered& window) = 0;
    virtual QString duplicateNameText() = 0;
    // After any other end of the window closed it.
    virtual void cancelled() = 0;
};

} // namespace pax

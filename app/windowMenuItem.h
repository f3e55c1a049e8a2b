#pragma once

#include <QAction>
#include <QString>

namespace pax {

class addedMenuItemStuff;

// An item of the Window menu: its type chooses what choosing it does ("minimize", "zoom",
// "bringAllToFront", "WindowLog", "WindowMain"; any other type, or none as for the separators,
// does nothing). Always enabled.
class windowMenuItem : public QAction {
public:
    // owner outlives the item.
    windowMenuItem(addedMenuItemStuff& owner, QObject* parent);

    void setType(const QString& type);
    const QString& type() const { return m_type; }
    // Minimize and zoom act on the frontmost visible window, and do nothing when none is.
    void Action();

private:
    addedMenuItemStuff& m_owner;
    QString m_type;
};

} // namespace pax

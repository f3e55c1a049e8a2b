#pragma once

#include "settings/windowState.h"

#include <QString>

namespace pax {

class myFactory;
class mainStateWindow;

// The main window's state: its geometry and the layout of its list "users" (column widths,
// sort column, sort direction). Written as eleven typed lines: the widths, the sort column, the
// direction, three reserved lines "e1" "e2" "e3", then the geometry as windowState writes it.
class windowMainState : public windowState {
public:
    windowMainState() = default;
    explicit windowMainState(const mainStateWindow& window);

    // Has the factory make this state for "hvWinState".
    static void registerCreator(myFactory& factory);

    QString serialize() const override;
    // The reserved lines are read and dropped. Always true.
    bool unserialize(const QString& text) override;
    QString type() const override { return QStringLiteral("hvWinState"); }

    // Always restores the size (ignoreSize is not used); on the main window also the list's
    // layout. Another window gets its geometry only.
    void setWindowState(stateWindow& window, const screenSet& screens, bool ignoreSize,
                        bool ignoreVisible) override;
    // Records nothing while a state is being applied. Without a sort column the direction is
    // column 0's.
    void setStateFromWindow(const stateWindow& window) override;
    // Records the list's layout alone, leaving the geometry and visibility as they are.
    void setLayoutFromWindow(const mainStateWindow& window);

    QString columnWidths;
    qint32 sortColumn = 0;
    qint32 sortDirection = 0;
    bool initializingState = false;
};

} // namespace pax

#pragma once

#include "core/Serializable.h"

#include <QString>

namespace pax {

class screenSet;
class stateWindow;

// The stored geometry of one window, held in the "window states" settings file under the
// window's state name. Shared: the remembering window changes the very object the store holds
// and saves the store.
class windowState : public Serializable {
public:
    // 0 everywhere, not visible: what the type registry makes before reading a state.
    windowState() = default;
    // The window's current geometry and visibility. A derived state captures its own fields in
    // its own constructor, since this one calls only this class's setStateFromWindow.
    explicit windowState(const stateWindow& window);

    // Five typed lines: top, left, height, width, visible.
    QString serialize() const override;
    // Reads those lines front to back; a missing line keeps its field. Always true.
    bool unserialize(const QString& text) override;
    QString type() const override { return QStringLiteral("windowState"); }

    // Puts the window where the state says. The state itself is raised to the window's least
    // size and, when its corner lies on no screen, moved onto the main screen; ignoreSize keeps
    // the window's own size, ignoreVisible its visibility.
    virtual void setWindowState(stateWindow& window, const screenSet& screens, bool ignoreSize,
                                bool ignoreVisible);
    virtual void setStateFromWindow(const stateWindow& window);

    // Where a window whose place lies on no screen goes, from the main screen's available area.
    static constexpr qint32 kFallbackTopOffset = 27;
    static constexpr qint32 kFallbackLeftOffset = 5;

    qint32 left = 0;
    qint32 top = 0;
    qint32 height = 0;
    qint32 width = 0;
    bool visible = false;

private:
    void raiseToMinimum(const stateWindow& window);
    void moveOntoSomeScreen(const screenSet& screens);
};

} // namespace pax

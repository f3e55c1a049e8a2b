#pragma once

#include <QRect>
#include <QSize>

namespace pax {

// A window as a windowState sees it: its place, size, least size and visibility, in global
// pixels of its content area. The widget layer implements it; tests give their own.
class stateWindow {
public:
    virtual ~stateWindow() = default;
    virtual QRect windowGeometry() const = 0;
    virtual QSize windowMinimumSize() const = 0;
    virtual bool windowVisible() const = 0;
    virtual void moveWindow(qint32 top, qint32 left) = 0;
    virtual void resizeWindow(qint32 height, qint32 width) = 0;
    virtual void showWindow(bool visible) = 0;
};

} // namespace pax

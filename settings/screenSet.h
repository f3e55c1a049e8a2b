#pragma once

#include <QRect>

namespace pax {

// The attached screens, screen 0 being the main one. Geometry is in global pixels; the
// available area leaves out the panels and menu bars of the desktop. Tests give their own.
class screenSet {
public:
    virtual ~screenSet() = default;
    virtual int screenCount() const = 0;
    // index below screenCount().
    virtual QRect screenBounds(int index) const = 0;
    virtual QRect availableBounds(int index) const = 0;
};

} // namespace pax

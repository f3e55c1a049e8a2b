#pragma once

#include "settings/screenSet.h"

namespace pax {

// The screens the desktop reports, the primary screen first. Needs a running QGuiApplication;
// asked afresh on every call, so screens attached or removed since are seen.
class qtScreenSet : public screenSet {
public:
    int screenCount() const override;
    QRect screenBounds(int index) const override;
    QRect availableBounds(int index) const override;
};

} // namespace pax

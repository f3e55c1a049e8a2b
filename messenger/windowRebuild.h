#pragma once

namespace pax {

// The "Rebuilding Messages" notice shown while the message stores are rebuilt, with its turning
// progress wheel.
class windowRebuild {
public:
    virtual ~windowRebuild() = default;
    virtual void Show() = 0;
    // Redraws "ProgressWheel1"; called after every file.
    virtual void ProgressWheelRefresh() = 0;
    virtual void Close() = 0;
};

} // namespace pax

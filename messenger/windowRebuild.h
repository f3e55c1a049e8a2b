#pragma once

#include <functional>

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
    // Runs the rebuild: step does one file and answers whether any remain. Here the steps run
    // one after another at once; a notice on screen runs them between turns of the event loop,
    // so that it is drawn while they run. A failure of a step ends the run and is passed on.
    virtual void runSteps(const std::function<bool()>& step) {
        while (step()) {
        }
    }
};

} // namespace pax

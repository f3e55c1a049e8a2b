#pragma once

#include "core/Timer.h"

#include <functional>

namespace pax {

// A timer that counts its actions, notes its mode during the last one and runs onAction there.
class CountingTimer : public Timer {
public:
    using Timer::Timer;
    int actions = 0;
    int modeDuringAction = -1;
    std::function<void()> onAction;

    void repeat(int periodMs) {
        setPeriod(periodMs);
        setMode(ModeMultiple);
    }

protected:
    void Event_Action() override {
        ++actions;
        modeDuringAction = mode();
        if (onAction) {
            onAction();
        }
    }
};

} // namespace pax

#pragma once

#include <functional>
#include <memory>

namespace pax {

// What makes a Timer fire: the event loop's QTimer in the program, a hand-fired one in tests.
class timerDriver {
public:
    virtual ~timerDriver() = default;
    // The callback runs on the event loop at each firing; set once, before the first arm.
    virtual void setCallback(std::function<void()> callback) = 0;
    // (Re)starts the count-down of periodMs; repeating fires every period, else once.
    virtual void arm(int periodMs, bool repeating) = 0;
    virtual void disarm() = 0;
};

using timerDriverFactory = std::function<std::unique_ptr<timerDriver>()>;

// A timer with the framework's mode and period: mode 0 is off, 1 fires once (and is off again
// before its action runs), 2 fires every period. Setting the mode it has already changes
// nothing, so a running count-down is not moved; a new period restarts one that runs.
class Timer {
public:
    static constexpr int ModeOff = 0;
    static constexpr int ModeSingle = 1;
    static constexpr int ModeMultiple = 2;

    // An empty factory gives the event loop's timer.
    explicit Timer(const timerDriverFactory& makeDriver = {});
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int mode() const { return m_mode; }
    void setMode(int mode);
    int period() const { return m_periodMs; }
    void setPeriod(int periodMs);

protected:
    // The timer's work at each firing.
    virtual void Event_Action() = 0;

private:
    void fired();
    void rearm();

    std::unique_ptr<timerDriver> m_driver;
    int m_mode = ModeOff;
    int m_periodMs = 1000;
};

// The event loop's driver. It may be destroyed from inside its own callback.
std::unique_ptr<timerDriver> makeQtTimerDriver();

} // namespace pax

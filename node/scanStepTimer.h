#pragma once

#include <functional>
#include <memory>

class QTimer;

namespace pax {

// A timer that fires once after a period; each firing runs the action on the event loop.
class scanStepTimer {
public:
    virtual ~scanStepTimer() = default;
    virtual void setAction(std::function<void()> action) = 0;
    // Replaces any firing still to come.
    virtual void fireOnceAfter(int milliseconds) = 0;
    virtual void stop() = 0;
};

// The event loop's timer. It may be destroyed from inside its own action.
class QtScanStepTimer : public scanStepTimer {
public:
    QtScanStepTimer();
    ~QtScanStepTimer() override;
    void setAction(std::function<void()> action) override;
    void fireOnceAfter(int milliseconds) override;
    void stop() override;

private:
    QTimer* m_timer; // deleted later, never inside its own signal
};

} // namespace pax

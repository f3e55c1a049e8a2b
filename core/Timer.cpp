/*
 * Adds a mode and a period to a driver that just counts down and calls back. Changes to either
 * reach the driver through rearm, which turns the current state into arm or disarm, and each
 * firing comes back through fired to Event_Action.
 */
#include "core/Timer.h"

#include <QObject>
#include <QTimer>

namespace pax {

namespace {

class QtTimerDriver : public timerDriver {
public:
    QtTimerDriver() : m_timer(new QTimer) {}
    ~QtTimerDriver() override {
        m_timer->stop();
        // The QTimer outlives this object until the event loop deletes it, so its connection is
        // cut here to keep the callback from running after its owner is gone.
        QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
        m_timer->deleteLater(); // never inside its own signal
    }
    void setCallback(std::function<void()> callback) override {
        QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(callback));
    }
    void arm(int periodMs, bool repeating) override {
        m_timer->setSingleShot(!repeating);
        m_timer->start(periodMs);
    }
    void disarm() override { m_timer->stop(); }

private:
    QTimer* m_timer;
};

} // namespace

std::unique_ptr<timerDriver> makeQtTimerDriver() {
    return std::make_unique<QtTimerDriver>();
}

Timer::Timer(const timerDriverFactory& makeDriver)
    : m_driver(makeDriver ? makeDriver() : makeQtTimerDriver()) {
    m_driver->setCallback([this] { fired(); });
}

Timer::~Timer() {
    m_driver->disarm();
}

void Timer::setMode(int mode) {
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    rearm();
}

void Timer::setPeriod(int periodMs) {
    m_periodMs = periodMs;
    if (m_mode != ModeOff) {
        rearm();
    }
}

void Timer::rearm() {
    if (m_mode == ModeOff) {
        m_driver->disarm();
    } else {
        m_driver->arm(m_periodMs, m_mode == ModeMultiple);
    }
}

void Timer::fired() {
    if (m_mode == ModeOff) {
        return; // a firing already queued when the timer was switched off
    }
    if (m_mode == ModeSingle) {
        // Switched off before the action runs, so Event_Action can call setMode(ModeSingle) to
        // start again; with the old mode still set, that call would return early.
        m_mode = ModeOff;
        m_driver->disarm();
    }
    Event_Action();
}

} // namespace pax

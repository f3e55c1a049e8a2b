#pragma once

#include "core/Timer.h"

#include <memory>
#include <vector>

namespace pax {

// Timer drivers that fire only when a test says so. Hand factory() to the code under test; the
// drivers it made are at(0), at(1)… in the order they were made.
class ManualTimers {
public:
    struct Driver {
        std::function<void()> callback;
        bool armed = false;
        bool repeating = false;
        int periodMs = 0;
        int armings = 0;
        bool alive = true;

        // Fires as the event loop would: only while armed and while its timer exists.
        void fire() {
            if (alive && armed && callback) {
                callback();
            }
        }
    };

    timerDriverFactory factory() {
        return [this] {
            auto state = std::make_shared<Driver>();
            m_drivers.push_back(state);
            return std::make_unique<Handle>(state);
        };
    }
    Driver& at(std::size_t index) { return *m_drivers.at(index); }
    std::size_t count() const { return m_drivers.size(); }
    // Fires every driver armed with the period, as when that time has passed.
    void fireArmed(int periodMs) {
        for (const auto& driver : std::vector(m_drivers)) {
            if (driver->armed && driver->periodMs == periodMs) {
                driver->fire();
            }
        }
    }

private:
    class Handle : public timerDriver {
    public:
        explicit Handle(std::shared_ptr<Driver> state) : m_state(std::move(state)) {}
        ~Handle() override {
            m_state->alive = false;
            m_state->armed = false;
        }
        void setCallback(std::function<void()> callback) override {
            m_state->callback = std::move(callback);
        }
        void arm(int periodMs, bool repeating) override {
            m_state->armed = true;
            m_state->repeating = repeating;
            m_state->periodMs = periodMs;
            ++m_state->armings;
        }
        void disarm() override { m_state->armed = false; }

    private:
        std::shared_ptr<Driver> m_state;
    };

    std::vector<std::shared_ptr<Driver>> m_drivers;
};

} // namespace pax

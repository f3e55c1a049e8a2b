/*
 * Lets timers of one period share a single underlying driver. Calling arm() with that period puts
 * a member on the rider list through join(); any other period takes it off and uses a driver of
 * its own. The shared driver calls beat(), which fires the riders, and it is disarmed once the
 * list is empty. A member's serial is 0 unless it rides, and join() and leave() rely on that.
 */
#include "core/timerBeat.h"

#include <algorithm>

namespace pax {

class timerBeat::member : public timerDriver {
public:
    explicit member(std::shared_ptr<timerBeat> beat) : m_beat(std::move(beat)) {}
    ~member() override { m_beat->leave(*this); }

    void setCallback(std::function<void()> callback) override {
        m_callback = std::move(callback);
        if (m_own) {
            m_own->setCallback(m_callback);
        }
    }
    void arm(int periodMs, bool repeating) override {
        if (periodMs == m_beat->m_periodMs) {
            // The member's own driver may still be counting from an earlier arm() with another
            // period; left armed, it would fire besides the beat.
            if (m_own) {
                m_own->disarm();
            }
            m_once = !repeating;
            m_beat->join(*this);
            return;
        }
        m_beat->leave(*this);
        own().arm(periodMs, repeating);
    }
    void disarm() override {
        m_beat->leave(*this);
        if (m_own) {
            m_own->disarm();
        }
    }

    void fire() {
        // Leaving before the callback lets the callback arm this member again; it then joins under
        // a new serial and waits for the next beat.
        if (m_once) {
            m_beat->leave(*this);
        }
        m_callback();
    }
    std::uint64_t serial = 0; // while riding the beat

private:
    timerDriver& own() {
        // Made on the first arm() with another period, so a callback set before that has to be
        // passed on here.
        if (!m_own) {
            m_own = m_beat->m_underlying();
            m_own->setCallback(m_callback);
        }
        return *m_own;
    }

    std::shared_ptr<timerBeat> m_beat;
    std::function<void()> m_callback;
    std::unique_ptr<timerDriver> m_own;
    bool m_once = false;
};

timerDriverFactory timerBeat::drivers(timerDriverFactory underlying, int periodMs,
                                      int firstBeatMs) {
    auto beat = std::make_shared<timerBeat>(std::move(underlying), periodMs, firstBeatMs);
    return [beat]() -> std::unique_ptr<timerDriver> { return std::make_unique<member>(beat); };
}

timerBeat::timerBeat(timerDriverFactory underlying, int periodMs, int firstBeatMs)
    : m_underlying(underlying ? std::move(underlying) : timerDriverFactory(makeQtTimerDriver)),
      m_periodMs(periodMs), m_firstBeatMs(firstBeatMs) {}

void timerBeat::join(member& driver) {
    if (driver.serial != 0) {
        return; // riding already: it keeps its place
    }
    driver.serial = ++m_serials;
    m_riders.push_back({&driver, driver.serial});
    // During a beat nothing is armed here, as beat() settles the shared driver once the actions
    // have run.
    if (m_riders.size() == 1 && !m_beating) {
        if (!m_beat) {
            m_beat = m_underlying();
            m_beat->setCallback([this] { beat(); });
        }
        m_repeating = false;
        m_beat->arm(m_firstBeatMs, false);
    }
}

void timerBeat::leave(member& driver) {
    if (driver.serial == 0) {
        return;
    }
    std::erase_if(m_riders, [&](const riding& one) { return one.serial == driver.serial; });
    driver.serial = 0;
    if (m_riders.empty() && m_beat && !m_beating) {
        m_beat->disarm();
    }
}

void timerBeat::beat() {
    const auto keep = shared_from_this(); // a rider's action may drop the last owner
    // A rider's action may make, stop or destroy riders: only those still riding are called, and
    // the beat keeps its phase for those that join again at once (a look that arms once more).
    m_beating = true;
    const std::vector<riding> now = m_riders;
    for (const riding& one : now) {
        const bool stillRiding = std::any_of(m_riders.begin(), m_riders.end(),
                                             [&](const auto& r) { return r.serial == one.serial; });
        if (stillRiding) {
            one.driver->fire();
        }
    }
    m_beating = false;
    if (m_riders.empty()) {
        m_beat->disarm();
    } else if (!m_repeating) {
        // The single first beat turns into a repeating one: with m_firstBeatMs 200 and m_periodMs
        // 1000, beats come about 200, 1200 and 2200 ms after the first join.
        m_repeating = true;
        m_beat->arm(m_periodMs, true);
    }
}

} // namespace pax

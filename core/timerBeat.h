#pragma once

#include "core/Timer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pax {

// One shared count-down for the timers of one period, so that a program at rest wakes once a
// period rather than once for each such timer (each started at its own moment): an idle wake-up
// is dear, as it brings the program back into the processor's caches and, on a virtual machine,
// into the host's page tables, and a workgroup pays it in every program.
// A driver armed for the period fires at the next beat, so up to a period sooner than its own
// count-down would have, and then, if armed to repeat, at every beat, in the order the drivers
// joined; any other arm gets a driver of its own from the underlying factory. The beat's own
// driver runs only while some driver rides it: the first beat comes firstBeatMs after that.
class timerBeat : public std::enable_shared_from_this<timerBeat> {
public:
    // The factory of drivers on a new beat; the beat lives as long as one of them or the factory.
    static timerDriverFactory drivers(timerDriverFactory underlying, int periodMs, int firstBeatMs);

    timerBeat(timerDriverFactory underlying, int periodMs, int firstBeatMs);
    timerBeat(const timerBeat&) = delete;
    timerBeat& operator=(const timerBeat&) = delete;

private:
    class member;
    struct riding {
        member* driver;
        std::uint64_t serial; // tells a driver from a later one made at the same address
    };

    void join(member& driver);
    void leave(member& driver);
    void beat();

    timerDriverFactory m_underlying;
    int m_periodMs;
    int m_firstBeatMs;
    std::unique_ptr<timerDriver> m_beat;
    bool m_repeating = false; // the beat's driver is past its first beat
    bool m_beating = false;   // the riders' actions run
    std::vector<riding> m_riders;
    std::uint64_t m_serials = 0;
};

} // namespace pax

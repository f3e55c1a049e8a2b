#pragma once

#include "core/Timer.h"

#include <functional>

namespace pax {

// The one place where the local user's full updates that newly seen users cause are gathered:
// the first goes out at once, and however many more are asked for within windowMilliseconds, one
// more goes out when the window ends (it reads the roster as it is then), so a burst of new names
// costs one round, not one per name.
class fullUpdateCoalescer : public Timer {
public:
    static constexpr int windowMilliseconds = 2000;

    // send sends one full update; an empty factory gives the event loop's timer.
    explicit fullUpdateCoalescer(std::function<void()> send,
                                 const timerDriverFactory& makeDriver = {});

    void request();
    // A request waits for the window's end.
    bool isPending() const { return m_pending; }

protected:
    void Event_Action() override;

private:
    void sendNow();

    std::function<void()> m_send;
    bool m_pending = false;
};

} // namespace pax

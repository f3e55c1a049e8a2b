#pragma once

namespace pax {

// What the roster's timers need of the application object.
class timerApplication {
public:
    virtual ~timerApplication() = default;
    // While set, the end of the next network scan starts Bonjour and clears the flag.
    virtual void setStartBonjourAfterScan(bool flag) = 0;
    // Has the roster messenger delete the old mail of its outgoing and sent folders.
    virtual void autoDeleteOldMail() = 0;
};

} // namespace pax

#pragma once

#include "core/Timer.h"

namespace pax {

class timerApplication;

// Has the application delete old mail 5 minutes after it is made, then every 12 hours, each run
// arming the next. The application must outlive it.
class autoMailDeleter : public Timer {
public:
    static constexpr int firstDelay = 300000;
    static constexpr int laterDelay = 43200000;

    explicit autoMailDeleter(timerApplication& application,
                             const timerDriverFactory& makeDriver = {});

protected:
    void Event_Action() override;

private:
    timerApplication& m_application;
};

} // namespace pax

#pragma once

#include "core/Timer.h"

namespace pax {

class TQmessengerServer;

// The one-shot timer that carries out a whole-directory push refused for coming too soon: every
// refusal within one push window folds into a single push 60 s after the first of them. The
// messenger owns the timer and must outlive it.
class serverSettingsPushTimer : public Timer {
public:
    static constexpr int kPeriodMs = 60000;

    serverSettingsPushTimer(TQmessengerServer& messenger, const timerDriverFactory& drivers = {});

    // Arms the timer unless it is armed already, so an armed firing time never moves.
    void start();
    void stop();

protected:
    // Pushes the whole directory to every available user; the refused pushes' own arguments are
    // not kept.
    void Event_Action() override;

private:
    TQmessengerServer& myMessenger;
};

} // namespace pax

#include "messenger/serverSettingsPushTimer.h"

#include "messenger/TQmessengerServer.h"

namespace pax {

serverSettingsPushTimer::serverSettingsPushTimer(TQmessengerServer& messenger,
                                                 const timerDriverFactory& drivers)
    : Timer(drivers), myMessenger(messenger) {
    setMode(ModeOff);
    setPeriod(kPeriodMs);
}

void serverSettingsPushTimer::start() {
    if (mode() == ModeOff) {
        setMode(ModeSingle);
    }
}

void serverSettingsPushTimer::stop() {
    setMode(ModeOff);
}

void serverSettingsPushTimer::Event_Action() {
    // Off while the push runs, so a push refused once more arms a new 60 s.
    setMode(ModeOff);
    myMessenger.sendEntireNameList(false, QString());
}

} // namespace pax

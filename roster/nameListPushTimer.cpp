#include "roster/nameListPushTimer.h"

#include "core/Clock.h"
#include "core/randomGetter.h"
#include "core/reportFailures.h"
#include "roster/PXTmessenger.h"

namespace pax {

nameListPushTimer::nameListPushTimer(PXTmessenger& messenger)
    : Timer(messenger.timerDrivers()), myMessenger(messenger) {
    pushInterval = drawPushInterval();
    // Counted from this program's start, not the machine's: programs started together would
    // otherwise all push their whole lists to everybody in their first minute.
    lastPushTicks = double(messenger.clock().ticks());
    firstTickMilliseconds = messenger.random().getRandom(periodMilliseconds, 1);
    setPeriod(firstTickMilliseconds);
    setMode(ModeSingle);
}

qint32 nameListPushTimer::drawPushInterval() {
    return myMessenger.random().getRandom(15, 2) * 3600;
}

void nameListPushTimer::Event_Action() {
    // Runs on the event loop, which no exception may cross.
    reportFailures(QStringLiteral("nameListPushTimer:Event_Action"), [this] {
        if (mode() == ModeOff) { // the first tick: from now on every minute
            setPeriod(periodMilliseconds);
            setMode(ModeMultiple);
        }
        const Clock& clock = myMessenger.clock();
        if (double(pushInterval) < double(clock.ticks()) - lastPushTicks) {
            // Enough others told everybody all we know since our last turn.
            if (myMessenger.takeListsLikeOurs() < listsLikeOursEnough) {
                myMessenger.pushNameList();
            }
            lastPushTicks = double(clock.ticks());
        }
        pushInterval = drawPushInterval();
    });
}

} // namespace pax

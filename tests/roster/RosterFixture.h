#pragma once

#include "roster/PXTmessenger.h"
#include "roster/nameListPushTimer.h"
#include "tests/messenger/MessengerFixture.h"
#include "tests/support/ManualTimers.h"

#include <functional>

namespace pax::testing {

// A roster messenger that writes down its pushes instead of sending them.
class RecordingRoster : public PXTmessenger {
public:
    RecordingRoster(const QString& dataFolder, TQnode& node, TQmessengerClient* client,
                    randomGetter& random, const timerDriverFactory& timers)
        : PXTmessenger(dataFolder, node, client, random, timers) {}

    void pushNameList() override {
        ++pushes;
        if (onPush) {
            onPush();
        }
    }

    int pushes = 0;
    std::function<void()> onPush;
};

// The messenger fixture's node (Oli, with Ben and Cal available) with a roster messenger whose
// timers fire by hand.
class RosterFixture : public MessengerFixture {
protected:
    RosterFixture() {
        roster = TQmessenger::create<RecordingRoster>(dataFolder(), *node, &client, random,
                                                      timers.factory());
        messenger = roster;
    }

    // Moves the node's clock on until it reads the tick count.
    void setTicks(qint64 ticks) {
        const qint64 microseconds = (ticks * 1000000 + 59) / 60;
        context.fakeClock.advanceMicroseconds(microseconds - context.fakeClock.microseconds());
    }
    qint64 ticks() const { return context.fakeClock.ticks(); }

    ManualTimers timers;
    std::shared_ptr<RecordingRoster> roster;
};

} // namespace pax::testing

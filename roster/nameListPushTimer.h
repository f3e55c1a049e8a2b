#pragma once

#include "core/Timer.h"

#include <QtGlobal>

namespace pax {

class PXTmessenger;

// Every 60 s, pushes the messenger's name list when more ticks have passed since the last push
// than the interval drawn at the tick before (2 to 15 minutes, drawn anew at every tick). Made and
// owned by the messenger, which must outlive it.
class nameListPushTimer : public Timer {
public:
    explicit nameListPushTimer(PXTmessenger& messenger);

    qint32 pushInterval = 0;  // ticks
    double lastPushTicks = 0; // the tick count read after the last push; 0 before the first

protected:
    void Event_Action() override;

private:
    qint32 drawPushInterval();

    PXTmessenger& myMessenger;
};

} // namespace pax

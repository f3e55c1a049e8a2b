#pragma once

#include "core/Timer.h"

#include <QtGlobal>

namespace pax {

class PXTmessenger;

// Every 60 s, pushes the messenger's name list when more ticks have passed since the last push (or
// the start) than the interval drawn at the tick before (2 to 15 minutes, drawn anew at every
// tick), so the pushes of programs started together spread over that period. The first tick comes
// at a random moment within the first minute, so such programs do not look in the same second. Made
// and owned by the messenger, which must outlive it.
// A push that is due is left out, and the interval counted again, when since the last turn the
// messenger received listsLikeOursEnough lists that held all it knows: the group then pushes
// about as often as a group of two or three would, growing only with the logarithm of its size
// (each push goes to everybody, so pushes that all make would grow with the square of the group),
// while a program that knows more than the lists it hears keeps pushing.
class nameListPushTimer : public Timer {
public:
    static constexpr int periodMilliseconds = 60000;
    static constexpr qint32 listsLikeOursEnough = 1;

    explicit nameListPushTimer(PXTmessenger& messenger);

    qint32 pushInterval = 0;       // ticks
    double lastPushTicks = 0;      // the tick count read after the last push or one left out,
                                   // or at the start
    int firstTickMilliseconds = 0; // when the first tick comes, 1 to 60000 ms after the start

protected:
    void Event_Action() override;

private:
    qint32 drawPushInterval();

    PXTmessenger& myMessenger;
};

} // namespace pax

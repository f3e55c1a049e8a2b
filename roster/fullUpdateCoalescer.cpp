#include "roster/fullUpdateCoalescer.h"

#include "node/peerInputGuard.h"

namespace pax {

fullUpdateCoalescer::fullUpdateCoalescer(std::function<void()> send,
                                         const timerDriverFactory& makeDriver)
    : Timer(makeDriver), m_send(std::move(send)) {
    setPeriod(windowMilliseconds);
}

void fullUpdateCoalescer::request() {
    if (mode() != ModeOff) {
        m_pending = true;
        return;
    }
    sendNow();
}

void fullUpdateCoalescer::Event_Action() {
    // Runs on the event loop, which no exception may cross. The requests came from peers'
    // sightings: a failure ends this round with a level-3 line, as it would have at once.
    guardPeerInput(QStringLiteral("fullUpdateCoalescer:Event_Action"), [this] {
        if (m_pending) {
            sendNow();
        }
    });
}

void fullUpdateCoalescer::sendNow() {
    m_pending = false;
    setMode(ModeSingle);
    m_send();
}

} // namespace pax

#include "core/starter.h"

#include "core/assertionStuff.h"
#include "core/betaStuff.h"

#include <exception>

namespace pax {

starter::starter(const timerDriverFactory& makeDriver) : Timer(makeDriver) {}

void starter::start(int delayMilliseconds, std::weak_ptr<starterClient> receiver) {
    m_client = std::move(receiver);
    setPeriod(delayMilliseconds); // restarts the count when already armed
    setMode(ModeSingle);
}

void starter::Event_Action() {
    const std::shared_ptr<starterClient> client = m_client.lock();
    assertionStuff::assertNotNil(client, QStringLiteral("Whoa! no starter client!"));
    if (!client) {
        return;
    }
    // A failure must not cross the event loop; it is reported like any unexpected failure.
    try {
        client->starterGo();
    } catch (const std::exception& e) {
        betaStuff::betaException(e, QStringLiteral("starter.action"));
    }
}

} // namespace pax

#include "core/starter.h"

#include "core/assertionStuff.h"
#include "core/betaStuff.h"

#include <exception>

namespace pax {

starter::starter() {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &starter::action);
}

void starter::start(int delayMilliseconds, std::weak_ptr<starterClient> receiver) {
    m_client = std::move(receiver);
    m_timer.start(delayMilliseconds);
}

void starter::action() {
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

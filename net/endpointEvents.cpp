/*
 * Delivers a socket's outcome to the endpoint's client: in reportEnd, unread bytes first and then
 * one final event, and in reportFailure, a general error. The client comes in as a reference to
 * the endpoint's own pointer, so a step sees any replacement made by the step before it. A local
 * copy of the pointer keeps the client alive while its handler runs, even if the handler detaches
 * it.
 */
#include "net/endpointEvents.h"

#include "core/stringUtilities.h"
#include "net/TQstuff.h"
#include "net/endpoint.h"
#include "net/endpointClient.h"
#include "net/socketError.h"

namespace pax::endpointEvents {

void logFailure(const std::exception& e, const QString& location) {
    TQNlog(3, location, betaStuff::reportText(e, location));
}

void reportFailure(endpoint& source, const std::shared_ptr<endpointClient>& client,
                   const QString& location) {
    const std::shared_ptr<endpointClient> held = client;
    if (!held) {
        return;
    }
    try {
        held->endpointError(source, socketError::other);
    } catch (const std::exception& again) {
        // Only logged, since telling the client again could fail the same way.
        logFailure(again, location);
    }
}

// Each step takes the client anew: the one before may have replaced or detached it.
void reportEnd(endpoint& source, const std::shared_ptr<endpointClient>& client, qint32 code,
               bool unread) {
    const QString logSource = source.label() + QStringLiteral(" NX5endpoint:error");
    if (unread) {
        if (const auto held = client) {
            held->endpointDataAvailable(source);
        }
    }
    // A close never reaches endpointError; without a client it is only logged.
    if (code == socketError::closed) {
        if (const auto held = client) {
            held->endpointDisconnected(source);
        } else {
            TQNlog(6, logSource,
                   QStringLiteral("disconnected from ") + source.getAddress() +
                       QStringLiteral(" with nil client"));
        }
        return;
    }
    TQNlog(6, logSource,
           QStringLiteral("lastErrorCode = ") + stringUtilities::integerToString(code));
    if (const auto held = client) {
        held->endpointError(source, code);
    }
}

} // namespace pax::endpointEvents

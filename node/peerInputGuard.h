#pragma once

#include "core/betaStuff.h"
#include "net/TQstuff.h"

#include <QString>

#include <exception>
#include <type_traits>

namespace pax {

// Runs body on what a peer sent: a failure in it, or a report made inside it, is logged at level
// 3 under location and ends only this piece of input, never the program.
template <class Body>
void guardPeerInput(const QString& location, Body&& body) {
    const betaStuff::PeerInputScope peerInput;
    try {
        body();
    } catch (const std::exception& failure) {
        TQNlog(3, location, betaStuff::reportText(failure, location));
    }
}

// The same for a body with a result: fallback stands in for it when the input is ended.
template <class Body, class Result = std::invoke_result_t<Body&>>
Result guardPeerInput(const QString& location, std::type_identity_t<Result> fallback, Body&& body) {
    const betaStuff::PeerInputScope peerInput;
    try {
        return body();
    } catch (const std::exception& failure) {
        TQNlog(3, location, betaStuff::reportText(failure, location));
        return fallback;
    }
}

} // namespace pax

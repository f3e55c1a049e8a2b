#pragma once

#include "core/betaStuff.h"
#include "net/TQstuff.h"

#include <QString>

#include <exception>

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

} // namespace pax

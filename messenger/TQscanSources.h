#pragma once

#include <functional>
#include <memory>

namespace pax {

class scanListeningSide;
class scanStepTimer;
class VKnetworking;

// Where the messenger's network scans come from: the listening side, the network settings read at
// every request, and the timer of each scan; and the listening side's Bonjour registration.
// Whatever is missing scans nothing of its own: no listening side means no Bonjour, no UDP and no
// local address, no settings mean the defaults.
struct TQscanSources {
    const scanListeningSide* listeningSide = nullptr;
    VKnetworking* networking = nullptr;
    std::function<std::unique_ptr<scanStepTimer>()> makeTimer; // empty: the event loop's
    // Registers the node's Bonjour service again under its current name (after a rename) when
    // Bonjour is in use; empty: nothing to register.
    std::function<void()> registerBonjour = {};
};

} // namespace pax

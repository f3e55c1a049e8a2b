#pragma once

#include "node/TQbonjourBrowser.h"
#include "node/TQbonjourLookup.h"
#include "node/TQbonjourRegistrar.h"

namespace pax {

// The adapters on the Bonjour daemon of the machine (or of the network namespace it runs in).
class dnssdAdapterFactory : public bonjourAdapterFactory {
public:
    std::unique_ptr<bonjourRegistrar> makeRegistrar() override {
        return std::make_unique<TQbonjourRegistrar>();
    }
    std::shared_ptr<bonjourBrowser> makeBrowser(bonjourEvents& handler) override {
        return std::make_shared<TQbonjourBrowser>(handler);
    }
    std::shared_ptr<bonjourLookup> makeLookup(bonjourEvents& handler) override {
        return std::make_shared<TQbonjourLookup>(handler);
    }
};

} // namespace pax

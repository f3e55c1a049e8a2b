#pragma once

namespace pax {

// The roster messenger's network scan as the timers ask for it.
class networkScanRequests {
public:
    virtual ~networkScanRequests() = default;
    // Starts a scan unless one is running, in which case nothing happens.
    virtual void scanNetwork() = 0;
};

} // namespace pax

#pragma once

#include "core/Timer.h"

namespace pax {

class networkScanRequests;

// The first network scan, once, 1 s after it is made. The scans must outlive it.
class scanStarter : public Timer {
public:
    static constexpr int delay = 1000;

    explicit scanStarter(networkScanRequests& scans, const timerDriverFactory& makeDriver = {});

protected:
    void Event_Action() override;

private:
    networkScanRequests& m_scans;
};

} // namespace pax

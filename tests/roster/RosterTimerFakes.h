#pragma once

#include "roster/listeningSideControl.h"
#include "roster/networkScanRequests.h"
#include "roster/timerApplication.h"
#include "tests/support/ManualTimers.h"

#include <QStringList>

#include <stdexcept>

namespace pax::testing {

// The listening side, the roster messenger's scans and the application as the roster's timers
// see them, writing what they are asked into one list, in order. A scan asked for while one runs
// starts nothing, as the messenger does; nothing reaches a network.
class RecordingTimerWorld : public listeningSideControl,
                            public networkScanRequests,
                            public timerApplication {
public:
    void close() override { calls.append(QStringLiteral("close")); }
    void startListening() override { calls.append(QStringLiteral("listen")); }
    void scanNetwork() override {
        calls.append(QStringLiteral("scan"));
        failIfAsked();
        if (!scanRunning) {
            scanRunning = true;
            ++scansStarted;
        }
    }
    void setStartBonjourAfterScan(bool flag) override {
        calls.append(QStringLiteral("startBonjourAfterScan=%1").arg(flag));
        startBonjourAfterScan = flag;
    }
    void autoDeleteOldMail() override {
        calls.append(QStringLiteral("deleteOldMail"));
        failIfAsked();
    }
    void endScan() { scanRunning = false; }

    QStringList calls;
    bool scanRunning = false;
    int scansStarted = 0;
    bool startBonjourAfterScan = false;
    bool failing = false;

private:
    void failIfAsked() const {
        if (failing) {
            throw std::out_of_range("store gone");
        }
    }
};

// Whether the driver is counting down once, over periodMs.
inline bool armedOnceFor(const ManualTimers::Driver& driver, int periodMs) {
    return driver.armed && !driver.repeating && driver.periodMs == periodMs;
}

} // namespace pax::testing

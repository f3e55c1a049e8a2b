#pragma once

#include <QtGlobal>

namespace pax {

class beeper;
class hash;
class preferences;
class scanTimer;

// What the Scan Timer window needs of the program: the scheduled scan's current values and the
// network settings it changes.
class windowScanTimerContext {
public:
    virtual ~windowScanTimerContext() = default;
    // The interval length and unit (0 minutes, 1 hours, 2 days); true when scheduling is on.
    virtual bool scanTimerValues(qint32& length, qint32& unit) const = 0;
    // Stores the pairs in the network settings, notifying their clients, and saves once.
    virtual void applyNetworkingChanges(const hash& changes) = 0;
    // The beep of a refused key in the length field.
    virtual beeper& keyBeeper() = 0;
};

// The program's: its scan timer, its network settings and the application's beep. Both must
// outlive the context.
class appScanTimerContext : public windowScanTimerContext {
public:
    appScanTimerContext(const scanTimer& timer, preferences& networking)
        : m_timer(timer), m_networking(networking) {}
    bool scanTimerValues(qint32& length, qint32& unit) const override;
    void applyNetworkingChanges(const hash& changes) override;
    beeper& keyBeeper() override;

private:
    const scanTimer& m_timer;
    preferences& m_networking;
};

} // namespace pax

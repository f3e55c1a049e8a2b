#pragma once

#include "node/bonjourAdapters.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

namespace pax {

class helloPacket;
class TQbonjourHandler;
class TQnode;

// Throws the Bonjour handler's lookups away every period.
class TimerClearLookups : public QObject {
public:
    static constexpr int periodMilliseconds = 300000;

    TimerClearLookups(TQbonjourHandler& handler, int period);
    void Event_Action();
    int interval() const { return m_timer.interval(); }

private:
    TQbonjourHandler& m_myHandler;
    QTimer m_timer;
};

// The node's Bonjour side: announces the node's service with its hello packet, browses for the
// peers' services, resolves each one found and records an accepted peer as available at its
// address; a service that goes away makes its user unavailable. The node and the factory must
// outlive the handler.
class TQbonjourHandler : public bonjourService, public bonjourEvents {
public:
    static inline const QString kBonjourServiceType = QStringLiteral("_brc-pxt2._tcp.");

    // Registers, browses and starts the clean-up timer.
    TQbonjourHandler(TQnode& node, bonjourAdapterFactory& adapters,
                     int clearPeriod = TimerClearLookups::periodMilliseconds);
    ~TQbonjourHandler() override;

    bonjourBrowser* browser() const override { return m_browser.get(); }
    void registerService() override;
    void startBrowse() override;
    void close() override;

    void startLookup(const QString& name, const QString& serviceType,
                     const QString& domain) override;
    void setUnavailable(const QString& name) override;
    void checkLookup(bonjourLookup& lookup) override;
    // Drops the finished lookups, or all of them.
    void clearLookups(bool all);

    bool registered() const { return m_registered; }
    const std::vector<std::shared_ptr<bonjourLookup>>& lookups() const { return m_lookup; }
    TimerClearLookups& clearLookupsTimer() { return *m_myTimerClearLookups; }

private:
    void startBrowse(const QString& serviceType, const QString& domain);
    void acceptPeer(const helloPacket& packet, const QString& address);

    TQnode& m_sender;
    bonjourAdapterFactory& m_adapters;
    QString m_domain; // "" lets the daemon choose
    std::shared_ptr<bonjourBrowser> m_browser;
    std::vector<std::shared_ptr<bonjourLookup>> m_lookup; // oldest first
    std::unique_ptr<bonjourRegistrar> m_registrar;
    bool m_registered = false;
    std::unique_ptr<TimerClearLookups> m_myTimerClearLookups;
};

} // namespace pax

#pragma once

#include "net/UDPnotifierService.h"
#include "net/bonjourService.h"
#include "node/TQnetworkScannerClient.h"
#include "node/scanListeningSide.h"
#include "node/scanStepTimer.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace pax::testing {

// A scan timer on a clock of its own that moves only when a test fires it.
class FakeScanTimer : public scanStepTimer {
public:
    struct State {
        std::function<void()> action;
        int armed = -1; // ms of the firing to come, -1 for none
        qint64 now = 0; // ms since the scan was made
    };
    explicit FakeScanTimer(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    void setAction(std::function<void()> action) override { m_state->action = std::move(action); }
    void fireOnceAfter(int milliseconds) override { m_state->armed = milliseconds; }
    void stop() override { m_state->armed = -1; }

private:
    std::shared_ptr<State> m_state;
};

// The listening side with a local address and recording Bonjour and UDP objects, each there only
// while a test switches it on.
class FakeScanSide : public scanListeningSide, public bonjourService, public UDPnotifierService {
public:
    QString getLocalIPaddress() const override { return localAddress; }
    bonjourService* bonjourToBrowse() const override {
        return bonjour ? const_cast<FakeScanSide*>(this) : nullptr;
    }
    UDPnotifierService* notifierToHello() const override {
        return udp ? const_cast<FakeScanSide*>(this) : nullptr;
    }
    bonjourBrowser* browser() const override { return nullptr; }
    void registerService() override {}
    void startBrowse() override { events.append(QStringLiteral("browse")); }
    void close() override {}
    void sendHello() override { events.append(QStringLiteral("hello")); }
    void sendGoodbye() override {}

    QString localAddress = QStringLiteral("127.0.0.1");
    bool bonjour = false;
    bool udp = false;
    QStringList events;
};

// Writes down the scanner's calls, and does what a test asks when the pass has ended.
class RecordingScanClient : public TQnetworkScannerClient {
public:
    void TQnetworkScannerFinished() override {
        events.append(QStringLiteral("finished"));
        if (onFinished) {
            onFinished();
        }
    }
    void TQnetworkScannerScanning() override { events.append(QStringLiteral("scanning")); }

    QStringList events;
    std::function<void()> onFinished;
};

} // namespace pax::testing

/*
 * FakeServerFactory hands out the parts a server asks for and notes a raw pointer to the
 * listeners, notifiers and restarters, so a test can still reach them once ownership has gone to
 * the caller. Notifiers and Bonjour handlers write to the factory's own events list by reference,
 * so the factory must outlive them. A restart waits for the test: start notes the delay and the
 * receiver, and fire delivers the call.
 */
#pragma once

// Stand-ins for what the listening side makes besides its TCP listener: UDP notifiers, Bonjour
// handlers and restart timers, all writing into one event list so tests can check their order.
// The listener is the real one, on the test's loopback addresses.

#include "net/NX5listener.h"
#include "net/TQrestarter.h"
#include "net/TQserverFactory.h"
#include "net/UDPnotifierClient.h"
#include "net/UDPnotifierService.h"
#include "net/bonjourService.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace pax::testing {

class FakeUDPnotifier : public UDPnotifierService {
public:
    FakeUDPnotifier(std::weak_ptr<UDPnotifierClient> client, QStringList& events)
        : client(std::move(client)), m_events(events) {}
    void sendHello() override { m_events.append(QStringLiteral("hello")); }
    void sendGoodbye() override { m_events.append(QStringLiteral("bye")); }
    void close() override { m_events.append(QStringLiteral("udp closed")); }
    // Plays a failure of the notifier. The code reaches the client only while something else keeps
    // it alive; after that the call does nothing.
    void reportError(qint32 code) {
        if (const auto c = client.lock()) {
            c->UDPerror(code);
        }
    }

    std::weak_ptr<UDPnotifierClient> client;

private:
    QStringList& m_events;
};

class FakeBrowser : public bonjourBrowser {
public:
    explicit FakeBrowser(bool available) : m_available(available) {}
    bool Available() const override { return m_available; }
    bool browse(const QString&, const QString&) override { return true; }

private:
    bool m_available;
};

class FakeBonjour : public bonjourService {
public:
    FakeBonjour(std::unique_ptr<FakeBrowser> browser, QStringList& events)
        : m_browser(std::move(browser)), m_events(events) {}
    // Null when the factory was set to NoBrowser, so callers meet a handler that has no browser at
    // all.
    bonjourBrowser* browser() const override { return m_browser.get(); }
    void registerService() override { m_events.append(QStringLiteral("bonjour registered")); }
    void startBrowse() override { m_events.append(QStringLiteral("bonjour browsed")); }
    void close() override { m_events.append(QStringLiteral("bonjour closed")); }

private:
    std::unique_ptr<FakeBrowser> m_browser;
    QStringList& m_events;
};

// Fires only when told to.
class FakeRestarter : public TQrestarter {
public:
    // Starting again replaces the receiver but adds to delays, so delays holds the whole sequence
    // of waits that were asked for.
    void start(int delayMilliseconds, std::weak_ptr<starterClient> receiver) override {
        delays.push_back(delayMilliseconds);
        m_receiver = std::move(receiver);
        armed = true;
    }
    void fire() {
        // Cleared before the call, because starterGo may call start again; clearing it afterwards
        // would wipe out that new arming.
        armed = false;
        if (const auto receiver = m_receiver.lock()) {
            receiver->starterGo();
        }
    }
    std::shared_ptr<starterClient> receiver() const { return m_receiver.lock(); }

    std::vector<int> delays;
    bool armed = false;

private:
    // Weak, so a pending restart does not keep its receiver alive, and firing after the receiver
    // is gone is harmless to the test.
    std::weak_ptr<starterClient> m_receiver;
};

class FakeServerFactory : public TQserverFactory {
public:
    // Browsing gives a browser whose Available is true, Unavailable one whose Available is false,
    // and NoBrowser a handler with a null browser.
    enum class Bonjour { Browsing, NoBrowser, Unavailable };

    std::shared_ptr<listener> makeListener(std::weak_ptr<listenerClient> client, qint32 port,
                                           TQnetContext& context) override {
        auto made = std::make_shared<NX5listener>(std::move(client), port, context);
        // The pointer is taken while made still owns the object; following it later needs a
        // listener that is still alive.
        listeners.push_back(made.get());
        return made;
    }

    std::unique_ptr<UDPnotifierService> makeUDPnotifier(std::weak_ptr<UDPnotifierClient> client,
                                                        TQnodeServices&) override {
        auto made = std::make_unique<FakeUDPnotifier>(std::move(client), events);
        notifiers.push_back(made.get());
        events.append(QStringLiteral("udp made"));
        return made;
    }
    std::unique_ptr<bonjourService> makeBonjourHandler(TQnodeServices&) override {
        events.append(QStringLiteral("bonjour made"));
        auto browser = bonjour == Bonjour::NoBrowser
                           ? nullptr
                           : std::make_unique<FakeBrowser>(bonjour == Bonjour::Browsing);
        return std::make_unique<FakeBonjour>(std::move(browser), events);
    }
    std::unique_ptr<TQrestarter> makeStarter() override {
        auto made = std::make_unique<FakeRestarter>();
        starters.push_back(made.get());
        return made;
    }

    // Read at each makeBonjourHandler call, so a change affects the handlers made afterwards and
    // not those already handed out.
    Bonjour bonjour = Bonjour::Browsing;
    QStringList events;
    // The size tells how many were made even after some are gone, but an entry may be followed
    // only while its notifier lives.
    std::vector<FakeUDPnotifier*> notifiers; // every one made, alive or not
    std::vector<FakeRestarter*> starters;    // owned by the server
    std::vector<NX5listener*> listeners;     // owned by the server
};

} // namespace pax::testing

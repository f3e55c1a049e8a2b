/*
 * Lets a test play the network's part in service discovery by plain method calls. The factory
 * gives each adapter a shared event log and the answer to return, and keeps a pointer to it so the
 * test can reach it later. Calling found or lost on a browser, or deliver on a lookup, runs the
 * handler's reaction before the call returns. The adapters hold references to the log and the
 * handler, so the factory and the handler must outlive them.
 */
#pragma once

// Bonjour without a daemon: adapters that accept or refuse as a test says and deliver the events
// a test gives them.

#include "node/bonjourAdapters.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace pax::testing {

class FakeRegistrar : public bonjourRegistrar {
public:
    FakeRegistrar(QStringList& events, const bool& accept) : m_events(events), m_accept(accept) {}
    bool registerService(const QString& name, const QString& domain, qint32 port,
                         const QString& packet) override {
        // A refused registration is logged too, and its packet kept; with an empty domain the line
        // reads "register Oli '' 23142".
        m_events.append(QStringLiteral("register %1 '%2' %3").arg(name, domain).arg(port));
        packets.append(packet);
        return m_accept;
    }
    void Close() override { m_events.append(QStringLiteral("withdrawn")); }

    QStringList packets;

private:
    QStringList& m_events;
    const bool& m_accept; // the factory's, so a test may change it later
};

class FakeBonjourBrowser : public bonjourBrowser {
public:
    // The answer is copied here, unlike the registrar's, so changing acceptBrowse affects only
    // browsers made afterwards.
    FakeBonjourBrowser(bonjourEvents& handler, QStringList& events, bool accept)
        : m_handler(handler), m_events(events), m_accept(accept) {}
    bool Available() const override { return true; }
    bool browse(const QString& serviceType, const QString& domain) override {
        m_events.append(QStringLiteral("browse %1 '%2'").arg(serviceType, domain));
        return m_accept;
    }
    void found(const QString& name) {
        // A handler that reacts by asking the factory for a lookup has it in the factory's list by
        // the time this returns.
        m_handler.startLookup(name, QStringLiteral("_brc-pxt2._tcp."), QStringLiteral("local."));
    }
    void lost(const QString& name) { m_handler.setUnavailable(name); }

private:
    bonjourEvents& m_handler;
    QStringList& m_events;
    bool m_accept;
};

class FakeLookup : public bonjourLookup {
public:
    FakeLookup(bonjourEvents& handler, QStringList& events, bool accept)
        : m_handler(handler), m_events(events), m_accept(accept) {}
    bool Lookup(qint32 interfaceIndex, const QString& name, const QString& serviceType,
                const QString& domain) override {
        m_events.append(QStringLiteral("lookup %1 %2 %3 %4")
                            .arg(interfaceIndex)
                            .arg(name, serviceType, domain));
        return m_accept;
    }
    bool getDone() const override { return m_done; }
    void setName(const QString& name) override { m_name = name; }
    QString getName() const override { return m_name; }
    QString getLabel() const override { return QString(); }
    QString getTheIP() const override { return m_ip; }
    qint32 getThePort() const override { return m_port; }
    QString getTheTxtRecord() const override { return m_txt; }

    // One result, as the real lookup takes it: finished, and examined when it has an address.
    void deliver(const QString& ip, qint32 port, const QString& packet) {
        // The fields and the done flag are set before checkLookup, because the handler gets only
        // this object and reads the result through its getters.
        m_ip = ip;
        m_port = port;
        m_txt = packet;
        m_done = true;
        if (!ip.isEmpty()) {
            m_handler.checkLookup(*this);
        }
    }

private:
    bonjourEvents& m_handler;
    QStringList& m_events;
    bool m_accept;
    bool m_done = false;
    QString m_name, m_ip, m_txt;
    qint32 m_port = 0;
};

class FakeBonjourAdapters : public bonjourAdapterFactory {
public:
    std::unique_ptr<bonjourRegistrar> makeRegistrar() override {
        auto made = std::make_unique<FakeRegistrar>(events, acceptRegister);
        // Replaced at each call and valid only while the handler keeps the registrar; a test must
        // not use it after that.
        registrar = made.get();
        return made;
    }
    std::shared_ptr<bonjourBrowser> makeBrowser(bonjourEvents& handler) override {
        auto made = std::make_shared<FakeBonjourBrowser>(handler, events, acceptBrowse);
        // Held weakly, so the handler's ownership alone keeps a browser alive and a failed lock()
        // shows that it was dropped. Indexes stay stable because expired entries are not removed.
        browsers.push_back(made);
        return made;
    }
    std::shared_ptr<bonjourLookup> makeLookup(bonjourEvents& handler) override {
        auto made = std::make_shared<FakeLookup>(handler, events, acceptLookup);
        lookups.push_back(made);
        return made;
    }

    // Read when an adapter is made, except acceptRegister, which the registrar goes on reading
    // through its reference.
    bool acceptRegister = true, acceptBrowse = true, acceptLookup = true;
    QStringList events;
    FakeRegistrar* registrar = nullptr;                      // owned by the handler
    std::vector<std::weak_ptr<FakeBonjourBrowser>> browsers; // every one made, alive or not
    std::vector<std::weak_ptr<FakeLookup>> lookups;
};

} // namespace pax::testing

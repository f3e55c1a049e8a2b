#pragma once

#include "node/bonjourAdapters.h"
#include "node/dnssdConnection.h"

#include <QTimer>

namespace pax {

// Resolves one service through the Bonjour daemon to its host, port and text record, then the
// host to its IPv4 address by an A query to the daemon (never the system resolver, which may ask
// unicast DNS). A host that gives no address within resolveTimeout finishes the lookup unexamined.
class TQbonjourLookup : public QObject,
                        public bonjourLookup,
                        public std::enable_shared_from_this<TQbonjourLookup> {
public:
    static constexpr int resolveTimeout = 5000;

    explicit TQbonjourLookup(bonjourEvents& handler);

    bool Lookup(qint32 interfaceIndex, const QString& name, const QString& serviceType,
                const QString& domain) override;
    bool getDone() const override { return m_done; }
    void setName(const QString& name) override { m_name = name; }
    QString getName() const override { return m_name; }
    QString getLabel() const override { return m_label; }
    QString getTheIP() const override { return m_theIP; }
    qint32 getThePort() const override { return m_thePort; }
    QString getTheTxtRecord() const override { return m_theTxtRecord; }

    // A resolution result; a later one overwrites the earlier.
    void Event_ServiceLookup(quint32 interfaceIndex, const char* host, quint16 port,
                             const QByteArray& txtRecord);
    // The host's address, "" when it has none.
    void hostResolved(const QString& address);

private:
    void queryAddress(quint32 interfaceIndex, const char* host);

    bool m_done = false;
    QString m_label; // never set
    bonjourEvents& m_myHandler;
    QString m_theTxtRecord;
    QString m_theIP;
    qint32 m_thePort = 0;
    QString m_name;
    dnssdRequest m_resolve = noRequest();
    dnssdRequest m_addressQuery = noRequest();
    QTimer m_queryTimeout;
};

} // namespace pax

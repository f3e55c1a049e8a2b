#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

typedef struct _DNSServiceRef_t* DNSServiceRef;

namespace pax {

// One request to the Bonjour daemon: owns its reference and, whenever the daemon's socket is
// readable, hands the waiting replies to the request's callback on the event loop. Its owner is
// kept alive by keepAlive, when given, while the callback runs (no reply is read once it is gone);
// it ends the
// connection only through retire, which is safe from inside a callback.
class dnssdConnection : public QObject {
public:
    using KeepAlive = std::function<std::shared_ptr<void>()>;

    // Takes ownership of ref, which the request has just initialised.
    static std::unique_ptr<dnssdConnection, void (*)(dnssdConnection*)> make(DNSServiceRef ref,
                                                                             KeepAlive keepAlive);
    // Stops at once; destroyed from the event loop.
    static void retire(dnssdConnection* connection);

private:
    dnssdConnection(DNSServiceRef ref, KeepAlive keepAlive);
    ~dnssdConnection() override;
    void readReplies();

    DNSServiceRef m_ref;
    std::unique_ptr<QSocketNotifier> m_notifier;
    KeepAlive m_keepAlive;
};

// The owner's handle: retires its connection when it goes.
using dnssdRequest = std::unique_ptr<dnssdConnection, void (*)(dnssdConnection*)>;
inline dnssdRequest noRequest() {
    return dnssdRequest(nullptr, &dnssdConnection::retire);
}

} // namespace pax

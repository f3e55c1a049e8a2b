#pragma once

#include <QtGlobal>

#include <memory>

namespace pax {

class bonjourService;
class listener;
class listenerClient;
class TQnetContext;
class TQnodeServices;
class TQrestarter;
class UDPnotifierClient;
class UDPnotifierService;

// Makes the services the listening side runs: its TCP listener, its UDP notifier, its Bonjour
// handler and its restart timers. The application gives the real ones; tests give fakes. The
// factory must outlive the listening side.
class TQserverFactory {
public:
    virtual ~TQserverFactory() = default;
    // A listener on port that reports to client and listens from now on (the real one is an
    // NX5listener).
    virtual std::shared_ptr<listener> makeListener(std::weak_ptr<listenerClient> client,
                                                   qint32 port, TQnetContext& context) = 0;
    virtual std::unique_ptr<UDPnotifierService>
    makeUDPnotifier(std::weak_ptr<UDPnotifierClient> client, TQnodeServices& node) = 0;
    virtual std::unique_ptr<bonjourService> makeBonjourHandler(TQnodeServices& node) = 0;
    virtual std::unique_ptr<TQrestarter> makeStarter() = 0;
};

} // namespace pax

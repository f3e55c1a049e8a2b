#pragma once

#include <memory>

namespace pax {

class bonjourService;
class TQnodeServices;
class TQrestarter;
class UDPnotifierClient;
class UDPnotifierService;

// Makes the services the listening side runs besides its TCP listener. The application gives the
// real ones; tests give fakes. The factory must outlive the listening side.
class TQserverFactory {
public:
    virtual ~TQserverFactory() = default;
    virtual std::unique_ptr<UDPnotifierService>
    makeUDPnotifier(std::weak_ptr<UDPnotifierClient> client, TQnodeServices& node) = 0;
    virtual std::unique_ptr<bonjourService> makeBonjourHandler(TQnodeServices& node) = 0;
    virtual std::unique_ptr<TQrestarter> makeStarter() = 0;
};

} // namespace pax

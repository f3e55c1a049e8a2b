#pragma once

#include "net/TQserverFactory.h"

namespace pax {

class bonjourAdapterFactory;
class TQnode;
class TQnodeContext;

// The real services of the node's listening side: a TCP listener, the UDP notifier and the Bonjour
// handler of the node, and restarts on the event loop. The node, the context and the adapters must
// outlive the factory and everything it makes.
class TQnodeServerFactory : public TQserverFactory {
public:
    TQnodeServerFactory(TQnode& node, TQnodeContext& context, bonjourAdapterFactory& adapters);

    std::shared_ptr<listener> makeListener(std::weak_ptr<listenerClient> client, qint32 port,
                                           TQnetContext& context) override;
    // Both serve the factory's node, whichever services the listening side hands over.
    std::unique_ptr<UDPnotifierService> makeUDPnotifier(std::weak_ptr<UDPnotifierClient> client,
                                                        TQnodeServices& node) override;
    std::unique_ptr<bonjourService> makeBonjourHandler(TQnodeServices& node) override;
    std::unique_ptr<TQrestarter> makeStarter() override;

private:
    TQnode& m_node;
    TQnodeContext& m_context;
    bonjourAdapterFactory& m_adapters;
};

} // namespace pax

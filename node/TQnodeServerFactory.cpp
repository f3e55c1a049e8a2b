/*
 * Supplies the listening side with its concrete services. The notifier and the Bonjour handler are
 * built on the node, context and adapters given at construction, which are held by reference; the
 * factory keeps nothing it makes, so ownership passes to the caller.
 */
#include "node/TQnodeServerFactory.h"

#include "net/NX5listener.h"
#include "net/TQrestarter.h"
#include "node/TQbonjourHandler.h"
#include "node/TQnodeContext.h"
#include "node/UDPnotifier.h"

namespace pax {

TQnodeServerFactory::TQnodeServerFactory(TQnode& node, TQnodeContext& context,
                                         bonjourAdapterFactory& adapters)
    : m_node(node), m_context(context), m_adapters(adapters) {}

// Uses the network context handed in by the caller, whereas makeUDPnotifier takes the one from
// m_context.
std::shared_ptr<listener> TQnodeServerFactory::makeListener(std::weak_ptr<listenerClient> client,
                                                            qint32 port, TQnetContext& context) {
    return std::make_shared<NX5listener>(std::move(client), port, context);
}

std::unique_ptr<UDPnotifierService>
TQnodeServerFactory::makeUDPnotifier(std::weak_ptr<UDPnotifierClient> client, TQnodeServices&) {
    return std::make_unique<UDPnotifier>(std::move(client), m_node, m_context.machineNetwork(),
                                         m_context.netContext());
}

std::unique_ptr<bonjourService> TQnodeServerFactory::makeBonjourHandler(TQnodeServices&) {
    return std::make_unique<TQbonjourHandler>(m_node, m_adapters);
}

std::unique_ptr<TQrestarter> TQnodeServerFactory::makeStarter() {
    return std::make_unique<TQtimerRestarter>();
}

} // namespace pax

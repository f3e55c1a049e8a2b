#pragma once

#include "net/NX5listener.h"
#include "net/TQserver.h"
#include "tests/net/ServerFakes.h"
#include "tests/node/NodeFixture.h"

#include <memory>

namespace pax::testing {

// One node with its listening side (a real listener, fake UDP and Bonjour) on its own loopback
// address and folder. Subclasses that add a messenger drop it in their destructor, before the
// listening side and the node close here.
class ListeningNode {
public:
    ListeningNode(const QString& name, const QString& address, quint16 port, const QString& folder)
        : context(address) {
        context.machine->addAddress(address.toLatin1().constData(), "255.0.0.0");
        node = std::make_unique<TQnode>(nodeParameters(name, folder, port), &client, context);
        server = TQserver::create(port, *node, false, false, factory, context.net);
        server->startListening();
    }
    virtual ~ListeningNode() {
        server->close();
        node->close();
    }
    ListeningNode(const ListeningNode&) = delete;
    ListeningNode& operator=(const ListeningNode&) = delete;

    std::shared_ptr<TQdestination> entry(const QString& name) const {
        return node->destinationList()->destination(name);
    }
    bool isAvailable(const QString& name) const {
        const auto found = entry(name);
        return found && found->isAvailable();
    }
    bool isListening() const { return server->listenerIP() && server->listenerIP()->isListening(); }

    FakeNodeContext context;
    FakeNodeClient client;
    std::unique_ptr<TQnode> node;
    FakeServerFactory factory;
    std::shared_ptr<TQserver> server;
};

} // namespace pax::testing

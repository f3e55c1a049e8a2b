/*
 * Sets up whole nodes inside one process, so that tests can check which users each node sees over
 * loopback. A constructor wires a node, a server factory and a listening server to a fake machine
 * context, and the helper at the end does this for three names on one shared port. Tests then ask
 * a node whether a name is available at a given address.
 */
#pragma once

#include "net/TQserver.h"
#include "node/TQnodeServerFactory.h"
#include "tests/net/LoopbackNode.h"
#include "tests/node/FakeBonjourAdapters.h"
#include "tests/node/NodeFixture.h"

#include <memory>
#include <vector>

namespace pax::testing {

// One node on its own loopback address with the real UDP notifier.
class UDPnode {
public:
    UDPnode(const QString& name, const QString& address, quint16 port, const QString& folder)
        : context(address) {
        context.machine->addAddress(address.toLatin1().constData(), "255.0.0.0");
        node = std::make_unique<TQnode>(nodeParameters(name, folder, port), &client, context);
        factory = std::make_unique<TQnodeServerFactory>(*node, context, bonjour);
        server = TQserver::create(port, *node, true, false, *factory, context.net);
        server->startListening();
    }
    ~UDPnode() {
        if (server) {
            server->close();
        }
        node->close();
    }

    bool isAvailableAt(const QString& name, const QString& address) const {
        // A name that is not in the list gives null and counts as not available.
        const auto found = node->destinationList()->destination(name);
        return found && found->isAvailable() && found->TCPIPdest().ipAddr() == address;
    }

    FakeNodeContext context;
    FakeNodeClient client;
    FakeBonjourAdapters bonjour;
    // Members are destroyed in reverse order: the server and factory go before the node they were
    // created with, and the node before its client and context.
    std::unique_ptr<TQnode> node;
    std::unique_ptr<TQnodeServerFactory> factory;
    std::shared_ptr<TQserver> server;
};

// Ann, Bob and Cal on 127.0.0.1, .2 and .3 on one free port, each with a folder in folder.
inline std::vector<std::unique_ptr<UDPnode>> threeUDPnodes(const QString& folder) {
    const quint16 port = LoopbackNode::freePort();
    // Held by pointer because each node was given the address of its client member, which must not
    // move when the vector grows.
    std::vector<std::unique_ptr<UDPnode>> nodes;
    for (const char* name : {"Ann", "Bob", "Cal"}) {
        const QString address = QStringLiteral("127.0.0.%1").arg(nodes.size() + 1);
        nodes.push_back(std::make_unique<UDPnode>(QLatin1String(name), address, port,
                                                  QDir(folder).filePath(QLatin1String(name))));
    }
    return nodes;
}

} // namespace pax::testing

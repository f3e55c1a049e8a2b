#pragma once

// A whole node on one loopback address: fake node, directory and application, a listening side
// with fake UDP and Bonjour, and sends to other nodes on the same port. Header-only and free of
// the test framework, so benchmarks can use it too.

#include "net/NX5listener.h"
#include "net/TCPIPaddress.h"
#include "net/TQsendConn.h"
#include "net/TQserver.h"
#include "tests/net/FakeNetContext.h"
#include "tests/net/FakeNode.h"
#include "tests/net/ServerFakes.h"

#include <QTcpServer>

namespace pax::testing {

class LoopbackNode {
public:
    LoopbackNode(const QString& name, const QString& address, quint16 port,
                 const QString& attachments = QString())
        : context(QHostAddress(address)) {
        node.name = name;
        node.nodePort = port;
        node.directory = &directory;
        node.client = &nodeClient;
        node.attachments = attachments;
        server = TQserver::create(port, node, false, false, factory, context);
        server->startListening();
    }

    // Encrypts everything with the "std" cipher of the pass phrase.
    void encryptWith(const QString& passPhrase) {
        nodeClient.netPass = passPhrase;
        node.nodeCrypter = std::make_shared<TQencryptionStandard>(passPhrase);
    }

    std::shared_ptr<TQsendConn> send(TQmessage& message, const QString& toAddress,
                                     const QString& toName,
                                     std::shared_ptr<TQsenderClient> client = nullptr) {
        TCPIPaddress address(toAddress, node.nodePort, context);
        address.setName(toName);
        return TQsendConn::create(message, address, QString(), node, nullptr, std::move(client));
    }

    // A port free on 127.0.0.1 just now, for nodes that share it.
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        return probe.serverPort();
    }

    bool isListening() const { return server->listenerIP() && server->listenerIP()->isListening(); }

    FakeNetContext context;
    FakeDirectory directory;
    FakeNodeClient nodeClient;
    FakeNode node;
    FakeServerFactory factory;
    std::shared_ptr<TQserver> server;
};

} // namespace pax::testing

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

#include <QRandomGenerator>
#include <QTcpServer>

namespace pax::testing {

class LoopbackNode {
public:
    LoopbackNode(const QString& name, const QString& address, quint16 port,
                 const QString& attachments = QString())
        : context(QHostAddress(address)) {
        node.name = name;
        node.nodePort = port;
        // Real sockets, real time: the dates of messages from other nodes are the wall clock's.
        node.clockInUse = &SystemClock::instance();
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
    // A port nobody listens on, below the kernel's range of ephemeral ports (32768 and up): a
    // port from that range can become the source port of another test's connection from the same
    // loopback address while the nodes bind it, and their listeners would then fail.
    static quint16 freePort() {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const auto port = quint16(QRandomGenerator::global()->bounded(20000, 32768));
            QTcpServer probe;
            if (probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), port)) {
                return port;
            }
        }
        return 0;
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

#pragma once

#include "net/TQreceiveConn.h"
#include "net/TQreceiverClient.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "node/TQnodeContext.h"
#include "node/nodeLayer.h"
#include "storage/preferences.h"
#include "tests/net/FakeEndpoint.h"
#include "tests/net/FakeNetContext.h"
#include "tests/net/FakeNode.h"
#include "tests/net/NetLogCapture.h"
#include "tests/node/FakeNetworkInformation.h"
#include "tests/node/nodeParameters.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultInjectingFiles.h"
#include "tests/support/RecordingReportHost.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pax::testing {

// The application as the node sees it: sockets bound to one loopback address, a standing clock,
// a machine with the interfaces a test gives it, and an identity store when a test sets one.
class FakeNodeContext : public TQnodeContext {
public:
    explicit FakeNodeContext(const QString& bind = QStringLiteral("127.0.0.1"))
        : net(QHostAddress(bind)) {}
    TQnetContext& netContext() override { return net; }
    preferences* identity() override { return identityStore; }
    std::shared_ptr<const networkInformation> machineNetwork() const override { return machine; }
    const Clock& clock() const override { return fakeClock; }
    std::shared_ptr<Files> files() const override { return storeFiles; }

    FakeNetContext net;
    // The messenger's stores (taken when it is made) and received bundles.
    std::shared_ptr<Files> storeFiles = defaultFiles();
    preferences* identityStore = nullptr;
    std::shared_ptr<FakeNetworkInformation> machine = std::make_shared<FakeNetworkInformation>();
    FakeClock fakeClock;
};

// The result text of a reply that must be an acceptance; a refusal fails the test.
inline QString acceptedResult(const TQreceiverReply& reply) {
    EXPECT_FALSE(reply.refused()) << qPrintable(reply.refusal);
    return reply.result;
}

// Writes down every message it is handed and answers with its reply text, or fails.
class RecordingReceiver : public TQreceiverClient {
public:
    struct Call {
        std::shared_ptr<TQmessage> message; // a copy
        TQmessage* handed;                  // the object handed over, only compared
        QString type;
        bool isLocal, encrypted;
    };
    TQreceiverReply TQreceiverClientReceiveMessage(TQmessage& message, const QString& type,
                                                   bool isLocal, bool encrypted) override {
        calls.push_back({std::dynamic_pointer_cast<TQmessage>(message.clone()), &message, type,
                         isLocal, encrypted});
        if (handling) {
            handling();
        }
        if (fail) {
            throw std::runtime_error("receiver failed");
        }
        return refusal.isEmpty() ? TQreceiverReply::accepted(reply)
                                 : TQreceiverReply::refusedWith(refusal);
    }

    QString reply;
    QString refusal; // not empty: refuses every message with it
    bool fail = false;
    std::function<void()> handling; // what taking in each message does, before the reply
    std::vector<Call> calls;
};

// A node for the local user Oli in a temporary folder, whose directory saves are counted, and
// receive connections on fake endpoints that bring it messages from peers.
class NodeFixture : public ::testing::Test {
protected:
    NodeFixture() {
        ben.name = QStringLiteral("Ben");
        ben.flags.clear();
    }
    ~NodeFixture() override {
        for (const auto& made : peers) {
            made->setClient(nullptr);
        }
        node.reset();
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    TQnode& make(TQnodeParameters params) {
        node = std::make_unique<TQnode>(params, &nodeClient, context);
        writer = std::make_shared<FaultInjectingFiles>();
        node->destinationList()->setFiles(writer);
        return *node;
    }
    TQnode& make() { return make(nodeParameters(QStringLiteral("Oli"), folder.path(), 23142)); }

    TQdestinationList& directory() { return *node->destinationList(); }
    std::shared_ptr<TQdestination> entry(const QString& name) {
        return directory().destination(name);
    }
    // A user seen just now at address.
    void see(const QString& name, const QString& address, const QString& platform = QString()) {
        directory().addTCPIP(name, address, true, platform, QStringLiteral("2.0.1"), QString(),
                             true);
    }

    // A message of the type from the peer Ben, built as his node builds it.
    std::shared_ptr<TQmessage> fromBen(const QString& type) {
        return std::make_shared<TQmessage>(type, ben, QString(), context.clock());
    }
    static QByteArray wire(TQmessage& message) {
        QByteArray bytes;
        for (const TQmessageItem& item : message.buildEncodedMessage(QString(), false)) {
            bytes += item.text;
        }
        return bytes;
    }

    // Brings the bytes to the node over a new connection from 127.0.0.2; the reply written.
    QByteArray receive(const QByteArray& bytes) {
        peer = std::make_shared<FakeEndpoint>();
        peers.push_back(peer);
        connection = TQreceiveConn::create(peer, receiveQueue, *node, random);
        peer->deliver(bytes);
        return peer->written();
    }
    QByteArray receive(TQmessage& message) { return receive(wire(message)); }

    QTemporaryDir folder;
    NetLogCapture net{6, initializeNodeLayer};
    RecordingReportHost reports;
    FakeNodeContext context;
    FakeNodeClient nodeClient;
    FakeNode ben; // only builds Ben's messages
    std::unique_ptr<TQnode> node;
    std::shared_ptr<FaultInjectingFiles> writer;
    std::shared_ptr<TQconnQueue> receiveQueue = std::make_shared<TQconnQueue>();
    randomGetter random{7};
    std::shared_ptr<FakeEndpoint> peer;
    std::vector<std::shared_ptr<FakeEndpoint>> peers;
    std::shared_ptr<TQreceiveConn> connection;
};

} // namespace pax::testing

/*
 * Turns the callbacks of endpoints and listeners into lists a test can inspect.
 * RecordingListenerClient gives each accepted endpoint a RecordingEndpointClient, unless
 * attachClients is off, and shares ownership of both. A test can start some traffic and then wait
 * with eventually until the recorded state, for instance ended(), shows the outcome.
 */
#pragma once

#include "net/endpoint.h"
#include "net/endpointClient.h"
#include "net/listener.h"
#include "net/listenerClient.h"
#include "tests/net/FakeNetContext.h"

#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace pax::testing {

// Writes down every event of its endpoint as text; reads arriving bytes unless told not to.
class RecordingEndpointClient : public endpointClient {
public:
    void endpointDisconnected(endpoint&) override { events.append(QStringLiteral("disconnected")); }
    void endpointError(endpoint&, qint32 code) override {
        events.append(QStringLiteral("error:") + QString::number(code));
    }
    void endpointSendComplete(endpoint&) override { events.append(QStringLiteral("sendComplete")); }
    void endpointDataAvailable(endpoint& source) override {
        // Runs before the read, so the hook sees the bytes still waiting and can even switch
        // readOnData for this same arrival.
        if (onData) {
            onData(source);
        }
        if (readOnData) {
            received += source.ReadAll();
            events.append(QStringLiteral("data"));
        } else {
            events.append(QStringLiteral("unread:") +
                          QString::number(source.getAvailableDataLength()));
        }
    }
    void endpointConnected(endpoint& source) override {
        // Noted before the hook runs, so events that the hook causes come later in the list.
        events.append(QStringLiteral("connected"));
        if (onConnected) {
            onConnected(source);
        }
    }
    void endpointSendProgress(qint64 bytesSent, qint64 bytesLeft) override {
        // Adds up over all calls and leaves no entry in events, so the event order does not depend
        // on how a send was split.
        sent += bytesSent;
        Q_UNUSED(bytesLeft);
    }

    // Looks at the last event only: "connected", "error:5" counts as ended, but "disconnected"
    // followed by "data" does not.
    bool ended() const {
        return !events.isEmpty() && (events.back() == QStringLiteral("disconnected") ||
                                     events.back().startsWith("error"));
    }

    QStringList events;
    QByteArray received;
    qint64 sent = 0;
    bool readOnData = true;
    std::function<void(endpoint&)> onConnected;
    std::function<void(endpoint&)> onData;
};

// Keeps every accepted endpoint and every error it hears of.
class RecordingListenerClient : public listenerClient {
public:
    void listenerClose() override {}
    void listenerBound() override {}
    void listenerNewConnection(std::shared_ptr<endpoint> connection) override {
        if (attachClients) {
            auto client = std::make_shared<RecordingEndpointClient>();
            connection->setClient(client);
            // clients and accepted share their indexes only if attachClients stays true from the
            // first connection on.
            clients.push_back(client);
        }
        accepted.push_back(std::move(connection));
    }
    void listenerError(qint32 code, listener& source) override {
        errors.push_back(code);
        errorSources.push_back(&source);
    }

    bool attachClients = true;
    std::vector<std::shared_ptr<endpoint>> accepted;
    std::vector<std::shared_ptr<RecordingEndpointClient>> clients;
    std::vector<qint32> errors;
    std::vector<listener*> errorSources;
};

// Waits on the event loop for the condition, up to a generous limit.
template <class Condition>
bool eventually(Condition condition) {
    // The limit is in milliseconds. The condition is tested repeatedly, so it must bear being
    // called many times; false means the time ran out.
    return QTest::qWaitFor(condition, 30000);
}

} // namespace pax::testing

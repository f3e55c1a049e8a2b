#pragma once

// An endpoint and an address that a test drives by hand: writes are recorded, events are raised
// on demand. Header-only and free of the test framework, so fuzz targets can use them.

#include "net/TQaddress.h"
#include "net/endpoint.h"
#include "net/endpointClient.h"

#include <QList>

#include <memory>
#include <utility>
#include <vector>

namespace pax::testing {

class FakeEndpoint : public endpoint {
public:
    QByteArray Read(qint64 count) override {
        QByteArray taken = incoming.left(count);
        incoming.remove(0, taken.size());
        return taken;
    }
    QByteArray ReadAll() override { return std::exchange(incoming, QByteArray()); }
    void dowrite(const QByteArray& data) override { writes.append(data); }
    void open() override { ++opens; }
    QString getPrintableAddress() const override { return address; }
    qint64 getSpaceInOutputBuffer() const override { return maxSend; }
    qint64 getAvailableDataLength() const override { return incoming.size(); }
    void closeConnection() override { ++closes; }
    void setClient(std::shared_ptr<endpointClient> newClient) override {
        client = std::move(newClient);
    }
    QString getAddress() const override { return address; }
    qint64 getMaxSendSize() const override { return maxSend; }
    void abortConnection() override { ++aborts; }
    QString label() const override { return labelText; }

    // Events as the socket layer raises them; each reaches the client of the moment, if any.
    void connect() {
        if (const auto c = client) {
            c->endpointConnected(*this);
        }
    }
    void deliver(const QByteArray& bytes) {
        incoming += bytes;
        if (const auto c = client) {
            c->endpointDataAvailable(*this);
        }
    }
    // Everything written so far went out.
    void completeSend() {
        if (const auto c = client) {
            c->endpointSendProgress(pendingBytes(), 0);
        }
        sentUpTo = writes.size();
        if (const auto c = client) {
            c->endpointSendComplete(*this);
        }
    }
    void close() {
        if (const auto c = client) {
            c->endpointDisconnected(*this);
        }
    }
    void fail(qint32 code) {
        if (const auto c = client) {
            c->endpointError(*this, code);
        }
    }

    qint64 pendingBytes() const {
        qint64 bytes = 0;
        for (qsizetype i = sentUpTo; i < writes.size(); ++i) {
            bytes += writes.at(i).size();
        }
        return bytes;
    }
    QByteArray written() const { return writes.join(); }

    QString address = QStringLiteral("127.0.0.2");
    QString labelText = QStringLiteral("17");
    qint64 maxSend = 128000;
    std::shared_ptr<endpointClient> client;
    QList<QByteArray> writes;
    qsizetype sentUpTo = 0;
    QByteArray incoming;
    int opens = 0;
    int closes = 0;
    int aborts = 0;
};

// Makes FakeEndpoints and remembers the sizes it was asked for.
class FakeAddress : public TQaddress {
public:
    FakeAddress() = default;
    FakeAddress(const FakeAddress&) = delete;
    FakeAddress& operator=(const FakeAddress&) = delete;
    // A connection and its endpoint hold each other until the conversation ends; a test that
    // stops half-way cuts that link here, as the socket layer does at a close.
    ~FakeAddress() override {
        for (const auto& made : m_made) {
            made->setClient(nullptr);
        }
    }

    std::shared_ptr<endpoint> makeEndpoint(std::shared_ptr<endpointClient> client, qint32 firstSize,
                                           qint32 secondSize) override {
        last = std::make_shared<FakeEndpoint>();
        last->client = std::move(client);
        sizes = {firstSize, secondSize};
        m_made.push_back(last);
        return last;
    }

    std::shared_ptr<FakeEndpoint> last;
    std::pair<qint32, qint32> sizes;

private:
    std::vector<std::shared_ptr<FakeEndpoint>> m_made;
};

} // namespace pax::testing

#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace pax {

class endpointClient;

// One connected byte stream under a node conversation. Its events reach the client set with
// setClient; all calls and events happen on the event loop.
class endpoint {
public:
    virtual ~endpoint() = default;

    virtual QByteArray Read(qint64 count) = 0; // up to count received bytes
    virtual QByteArray ReadAll() = 0;
    virtual void dowrite(const QByteArray& data) = 0; // queued; progress comes back as events
    virtual void open() = 0;                          // starts connecting
    virtual QString getPrintableAddress() const = 0;
    virtual qint64 getSpaceInOutputBuffer() const = 0; // what a writer may queue now
    virtual qint64 getAvailableDataLength() const = 0;
    // Orderly close; reported to the client as a close (code 102) once done.
    virtual void closeConnection() = 0;
    // The endpoint holds its client until it is replaced; null detaches.
    virtual void setClient(std::shared_ptr<endpointClient> client) = 0;
    virtual QString getAddress() const = 0;
    virtual qint64 getMaxSendSize() const = 0; // the largest piece a writer hands over at once
    // Immediate close; nothing more is reported to the client.
    virtual void abortConnection() = 0;
    // A random number from 0 to 1000 as text, drawn when the endpoint was made; it starts the log
    // sources of the endpoint and its connection.
    virtual QString label() const = 0;
};

} // namespace pax

#pragma once

#include <QString>

#include <memory>

namespace pax {

class TQenvelopeDelivery;
class storedHash;

// What the expiration queue needs of its messenger.
class TQexpirationQueueClient {
public:
    virtual ~TQexpirationQueueClient() = default;
    // The delivery period of the message has ended: return it to its sender, or drop it.
    virtual void returnMessageToSender(const QString& messageID, const QString& reason) = 0;
    // The envelope store, read and written by message id.
    virtual storedHash& envelopeStore() = 0;
    // A held message is due: send it to every recipient still pending.
    virtual void queuePendingMessage(const std::shared_ptr<TQenvelopeDelivery>& record) = 0;
};

} // namespace pax

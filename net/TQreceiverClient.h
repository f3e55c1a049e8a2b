#pragma once

#include <QString>

#include <utility>

namespace pax {

class TQmessage;

// A receiver's answer to a message: accepted, with the text the "+" reply carries, or refused
// with the error text of a "- " reply, so that the sender keeps its copy and sends it again.
struct TQreceiverReply {
    QString result;
    QString refusal; // not empty: refused

    bool refused() const { return !refusal.isEmpty(); }
    static TQreceiverReply accepted(QString result = QString()) {
        return {std::move(result), QString()};
    }
    static TQreceiverReply refusedWith(QString error) { return {QString(), std::move(error)}; }
};

// The handler the node hands received messages of a registered type to.
class TQreceiverClient {
public:
    virtual ~TQreceiverClient() = default;
    // The result becomes the reply's result text, so it is empty or ends with CR LF; a refusal
    // becomes the error reply, and the node deletes the message's bundle. isLocal is false for a
    // message that came over a connection; encrypted is true only for a message that came over
    // a connection encrypted with the node's own crypter (never for a local one).
    virtual TQreceiverReply TQreceiverClientReceiveMessage(TQmessage& message, const QString& type,
                                                           bool isLocal, bool encrypted) = 0;
};

} // namespace pax

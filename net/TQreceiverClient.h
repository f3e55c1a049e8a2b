#pragma once

#include <QString>

namespace pax {

class TQmessage;

// The handler the node hands received messages of a registered type to.
class TQreceiverClient {
public:
    virtual ~TQreceiverClient() = default;
    // The result becomes the reply's result text, so it is empty or ends with CR LF. isLocal is
    // false for a message that came over a connection; encrypted is true only for a message that
    // came over a connection encrypted with the node's own crypter (never for a local one).
    virtual QString TQreceiverClientReceiveMessage(TQmessage& message, const QString& type,
                                                   bool isLocal, bool encrypted) = 0;
};

} // namespace pax

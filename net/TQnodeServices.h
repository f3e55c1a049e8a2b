#pragma once

#include "platform/Files.h"

#include <QString>

#include <memory>

namespace pax {

class Clock;
class TQconnQueue;
class TQdirectory;
class TQencryption;
class TQmessage;
class TQnodeClient;
class TQreceiveConn;

// What the message and connection layer needs of the local node. The node implements it; it
// outlives every message that refers to it, and every connection is ended before it goes (its
// send queue by the node itself, the receive queue by the listening side, which goes first).
class TQnodeServices {
public:
    virtual ~TQnodeServices() = default;

    virtual QString myname() const = 0;  // the node's own user name
    virtual QString version() const = 0; // the program version the node announces
    virtual QString myFlags() const = 0; // flag letters: "s" for a server node, "" for none
    virtual qint32 port() const = 0;     // the node port

    // Absolute path of the folder that holds received attachment bundles; "" when there is none.
    virtual QString attachmentsFolder() const = 0;
    // The file system received bundles are stored in and sent files are read from.
    virtual std::shared_ptr<Files> files() const { return defaultFiles(); }

    // The crypter the node encrypts its sends with and reads encrypted connections with; null
    // while the node encrypts nothing.
    virtual std::shared_ptr<TQencryption> crypter() const = 0;
    virtual void setCrypter(std::shared_ptr<TQencryption> crypter) = 0;
    // The application, which makes crypters on demand; may be null.
    virtual TQnodeClient* nodeClient() const = 0;

    // The queue every send connection joins when it is made and leaves when it ends; never null.
    virtual std::shared_ptr<TQconnQueue> sendQ() const = 0;
    // The directory of known users; null before it is loaded.
    virtual TQdirectory* destinations() const = 0;
    // Answers a finished incoming message by calling exactly one of the connection's reply
    // operations before it returns.
    virtual void handleMessage(TQreceiveConn& connection,
                               const std::shared_ptr<TQmessage>& message) = 0;
    // The clock of the node's connections (watchdog ticks, bundle and progress names).
    virtual const Clock& clock() const = 0;
};

} // namespace pax

#pragma once

#include "platform/Files.h"

#include <memory>

namespace pax {

class Clock;
class networkInformation;
class preferences;
class TQnetContext;

// What the node needs of the application besides its client. The application outlives the node.
class TQnodeContext {
public:
    virtual ~TQnodeContext() = default;
    // The sockets of the node's send connections.
    virtual TQnetContext& netContext() = 0;
    // The identity store whose "name" follows the own user's renames; null when there is none.
    virtual preferences* identity() = 0;
    // The machine's interfaces (the own subnet), shared with the directory; never null.
    virtual std::shared_ptr<const networkInformation> machineNetwork() const = 0;
    // Dates of the node's messages and its directory, ticks of its connections.
    virtual const Clock& clock() const = 0;
    // The file system of received bundles and of the messenger's stores.
    virtual std::shared_ptr<Files> files() const { return defaultFiles(); }
};

} // namespace pax
